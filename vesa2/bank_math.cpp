#include "vesa2/bank_math.h"

bool GranularityShiftFor(uint16_t granularity, uint8_t& shift) {
  if (granularity == 0) return false;
  // 32-bit: a granularity of 32768 or more doubles past 16 bits.
  uint32_t g = granularity;
  uint8_t n = 0;
  while (g < 64) {
    g *= 2;
    ++n;
  }
  shift = n;
  return true;
}

bool BankAtPosition(uint16_t position, uint8_t shift, uint8_t& bank) {
  uint16_t steps = static_cast<uint16_t>((1u << shift) - 1);
  if ((position & steps) != 0) return false;
  uint16_t b = static_cast<uint16_t>(position >> shift);
  if (b > 0xFF) return false;
  bank = static_cast<uint8_t>(b);
  return true;
}

bool VbeVersionAccepted(uint8_t major, uint8_t minor) {
  return major > 1 || (major == 1 && minor >= 2);
}

uint32_t BankedLineStart(int16_t x, uint8_t n, uint16_t width, uint8_t bytes_per_pixel) {
  if (x >= 0) return static_cast<uint32_t>(bytes_per_pixel) * static_cast<uint16_t>(x);
  // The 16-bit free space; the products below are 32-bit so that a very wide
  // mode cannot wrap them.
  uint16_t space = static_cast<uint16_t>(width - 8 * n);
  switch (bytes_per_pixel) {
    case 1: return static_cast<uint16_t>(space / 2);
    case 2: return static_cast<uint16_t>(space & 0xFFFE);
    case 3: return 3 * static_cast<uint32_t>(space) / 2;
    default: return 4 * static_cast<uint32_t>(space / 2);
  }
}

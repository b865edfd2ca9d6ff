/*
 * Shifts and masks stand in for division here; when either function returns false, its output
 * argument keeps its old value.
 */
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
  // With shift 4 the mask is 15: position 40 fails, 48 is bank 3.
  uint16_t steps = static_cast<uint16_t>((1u << shift) - 1);
  if ((position & steps) != 0) return false;
  uint16_t b = static_cast<uint16_t>(position >> shift);
  if (b > 0xFF) return false;
  bank = static_cast<uint8_t>(b);
  return true;
}

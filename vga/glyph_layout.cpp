#include "vga/glyph_layout.h"
#include "rt/short_text.h"

static const uint16_t Mode13Width = 320;

int16_t GlyphDefaultRow(int16_t x, uint8_t length, uint16_t width, uint16_t height) {
  uint16_t cells = width / 8;
  // Counts length div cells rows, not the rows the breaks will produce.
  if (x < 0 && length > cells)
    return static_cast<int16_t>((static_cast<int16_t>(height) - 8 * (length / cells)) / 2);
  return static_cast<int16_t>((static_cast<int16_t>(height) - 8) / 2);
}

uint8_t GlyphLineLength(int16_t x, uint16_t width, const ShortText& rest) {
  uint8_t length = rest.length;
  // 32-bit room: x may lie past the right edge.
  int32_t room = x < 0 ? static_cast<int32_t>(width) : static_cast<int32_t>(width) - x;
  if (8 * static_cast<int32_t>(length) <= room) return length;
  // Here room < 8 * length, so the break column is below length and fits 8 bits.
  int32_t column = x < 0 ? width / 8 : room / 8;
  // Less than one cell of room still takes a character, so the text shrinks.
  uint8_t b = column < 1 ? 1 : static_cast<uint8_t>(column);
  // Scan from the break column itself; position 1 ends the scan and is never a break.
  uint8_t i = b;
  while (i > 1 && rest.chars[i - 1] != ' ') --i;
  return i > 1 ? static_cast<uint8_t>(i - 1) : b;
}

void GlyphDropLine(ShortText& rest, uint8_t n) {
  if (n < rest.length && rest.chars[n] == ' ') ++n;
  DeleteFront(rest, n);
}

uint16_t Mode13LineLeft(int16_t x, uint8_t n) {
  if (x >= 0) return static_cast<uint16_t>(x);
  return static_cast<uint16_t>((Mode13Width - 8 * n) / 2);
}

uint16_t UnchainedLineByte(int16_t x, uint8_t n) {
  uint16_t left = x >= 0 ? static_cast<uint16_t>(x) : static_cast<uint16_t>((Mode13Width - 8 * n) / 2);
  return static_cast<uint16_t>((left & ~7u) / 4);
}

void UnchainedPixelTables(int16_t x, uint16_t masks[4], uint8_t offsets[8]) {
  // Two's complement: x = -1 behaves as 7 within its group of eight pixels.
  uint16_t ux = static_cast<uint16_t>(x);
  for (uint8_t k = 0; k < 4; ++k) {
    masks[k] = static_cast<uint16_t>(0x02 | (1u << ((ux + k) & 3)) << 8);
    offsets[k] = static_cast<uint8_t>(((ux & 7) + k) / 4);
    offsets[k + 4] = static_cast<uint8_t>(offsets[k] + 1);
  }
}

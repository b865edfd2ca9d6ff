#include "vga/glyph_layout.h"
#include "rt/short_text.h"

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

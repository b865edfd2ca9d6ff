/// \file
/// 8x8 text on the mode 13h surface (Mode13Surface) with the ROM font.
#pragma once
#include <stdint.h>
#include "pc/mode13.h"
#include "rt/short_text.h"

/// x < 0 centres each line, y < 0 picks the default row. Cells are opaque:
/// fg where the font bit is set, bg elsewhere. Not re-entrant; no clipping.
void DrawText13(int16_t x, int16_t y, ShortText text, uint8_t fg, uint8_t bg);

/// Left pixel column of a line of n characters; x < 0 centres exactly.
inline uint16_t Mode13LineLeft(int16_t x, uint8_t n) {
  if (x >= 0) return static_cast<uint16_t>(x);
  return static_cast<uint16_t>((Mode13Width - 8 * n) / 2);
}

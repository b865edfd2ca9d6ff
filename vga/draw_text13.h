// 8x8 text on the mode 13h surface (Mode13Surface) with the ROM font.
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

// x < 0 centres each line, y < 0 picks the default row. Cells are opaque:
// fg where the font bit is set, bg elsewhere. Not re-entrant; no clipping.
void DrawText13(int16_t x, int16_t y, ShortText text, uint8_t fg, uint8_t bg);

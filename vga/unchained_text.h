// 8x8 text on unchained (planar) 256-colour VGA at A000h, 80 bytes a row,
// with the glyph layout of the mode 13h renderer (320x200).
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

// Map Mask words (index 02h low, plane bit high) for pixels k and k + 4 of a
// glyph row, built from x at every call.
extern uint16_t PlaneMasks[4];
// Byte offset of pixel p of a glyph row from the row's byte, built from x.
extern uint8_t PixelByteOffsets[8];
// Added to every byte offset written; 0 unless a caller draws to another page.
extern uint16_t UnchainedPageOffset;

// Same arguments as DrawText13. Centred lines start on a multiple of 8 pixels
// plus (x and 7). Leaves the Map Mask on plane (x + 3) and 3. Not re-entrant.
void DrawTextUnchained(int16_t x, int16_t y, ShortText text, uint8_t fg, uint8_t bg);

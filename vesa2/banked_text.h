// 8x8 text in the banked VBE mode that ModeInfo describes, one renderer per
// depth, every pixel through the pixel writer of that depth. Layout as every
// glyph renderer's (vga/glyph_layout.h) with W = XResolution, H = YResolution;
// rows are BytesPerScanLine bytes apart. x < 0 centres each line, y < 0 picks
// the default row; cells are opaque. Not re-entrant; no clipping.
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

void DrawTextV8(int16_t x, int16_t y, ShortText text, uint8_t fg, uint8_t bg);
void DrawTextV15(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue);
void DrawTextV16(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue);
void DrawTextV24(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue);
void DrawTextV32(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t fg_reserved, uint8_t bg_red, uint8_t bg_green,
                 uint8_t bg_blue, uint8_t bg_reserved);

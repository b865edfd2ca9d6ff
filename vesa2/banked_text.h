/// \file
/// 8x8 text in the banked VBE mode that ModeInfo describes, one renderer per
/// depth, every pixel through the pixel writer of that depth. Layout as every
/// glyph renderer's (vga/glyph_layout.h) with W = XResolution, H = YResolution;
/// rows are BytesPerScanLine bytes apart. x < 0 centres each line, y < 0 picks
/// the default row; cells are opaque. Not re-entrant; no clipping.
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

/// 8 bits a pixel: fg and bg are palette indices.
void DrawTextV8(int16_t x, int16_t y, ShortText text, uint8_t fg, uint8_t bg);
/// 15 bits a pixel (5:5:5): each channel 0 to 31.
void DrawTextV15(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue);
/// 16 bits a pixel (5:6:5): red and blue 0 to 31, green 0 to 63.
void DrawTextV16(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue);
/// 24 bits a pixel: bytes blue, green, red.
void DrawTextV24(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue);
/// 32 bits a pixel: bytes blue, green, red, reserved.
void DrawTextV32(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t fg_reserved, uint8_t bg_red, uint8_t bg_green,
                 uint8_t bg_blue, uint8_t bg_reserved);

/// Byte offset of a line's first cell within its pixel row, for pixels of
/// bytes_per_pixel (1 to 4) bytes: B * x for x >= 0; for x < 0 the line of n
/// cells is centred on a screen width pixels wide.
inline uint32_t BankedLineStart(int16_t x, uint8_t n, uint16_t width, uint8_t bytes_per_pixel) {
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

/// \file
/// One pixel at a 32-bit byte offset from DrawBase in a banked VBE mode,
/// through the write window at A000h; the window moves only when the pixel's
/// bank is not WriteBank. Only after PrepareMode.
#pragma once
#include <stdint.h>

/// colour, a palette index.
void PutPixel8(uint32_t offset, uint8_t colour);
/// (red shl 10) + (green shl 5) + blue, no channel masked.
void PutPixel15(uint32_t offset, uint8_t red, uint8_t green, uint8_t blue);
/// (red shl 11) + (green shl 5) + blue, no channel masked.
void PutPixel16(uint32_t offset, uint8_t red, uint8_t green, uint8_t blue);
/// Bytes blue, green, red.
void PutPixel24(uint32_t offset, uint8_t red, uint8_t green, uint8_t blue);
/// Bytes blue, green, red, reserved.
void PutPixel32(uint32_t offset, uint8_t red, uint8_t green, uint8_t blue, uint8_t reserved);

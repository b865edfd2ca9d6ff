// The glyph text layout shared by every 8x8 renderer: default row, line breaks
// at spaces, and the dropped break space. A renderer supplies its screen width
// and height in pixels and places each line itself (left edge or centring).
//
// A renderer draws a text t (its own copy) like this:
//   if (y < 0) y = GlyphDefaultRow(x, t.length, W, H);
//   while (t.length > 0) {
//     uint8_t n = GlyphLineLength(x, W, t);
//     ...draw t.chars[0..n) at row y...
//     y += 8;
//     GlyphDropLine(t, n);
//   }
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

// Top row of the first line when the caller passes y < 0: centred on the
// screen for one row, or for length div (W div 8) rows of a centred long text.
int16_t GlyphDefaultRow(int16_t x, uint8_t length, uint16_t width, uint16_t height);

// Characters of the next line of rest (not empty), at least 1. x < 0 centres.
uint8_t GlyphLineLength(int16_t x, uint16_t width, const ShortText& rest);

// Removes a drawn line of n characters from the front of rest, and the space
// that follows it, if any.
void GlyphDropLine(ShortText& rest, uint8_t n);

// Where each renderer puts a line of n characters.

// Mode 13h: left pixel column of a line; x < 0 centres exactly.
uint16_t Mode13LineLeft(int16_t x, uint8_t n);

// Unchained VGA: byte offset of a line's first cell within its pixel row.
// Centred lines start at a multiple of 8 pixels.
uint16_t UnchainedLineByte(int16_t x, uint8_t n);

// Unchained VGA: the Map Mask word for pixels k and k + 4 of a glyph row
// (masks[k]) and each pixel's byte offset from the row's byte (offsets[p]).
void UnchainedPixelTables(int16_t x, uint16_t masks[4], uint8_t offsets[8]);

/// \file
/// The glyph text layout shared by every 8x8 renderer: default row, line breaks
/// at spaces, and the dropped break space. A renderer supplies its screen width
/// and height in pixels and places each line itself (left edge or centring:
/// each renderer's header says how).
///
/// A renderer draws a text t (its own copy) like this:
///   if (y < 0) y = GlyphDefaultRow(x, t.length, W, H);
///   while (t.length > 0) {
///     uint8_t n = GlyphLineLength(x, W, t);
///     ...draw t.chars[0..n) at row y...
///     y += 8;
///     GlyphDropLine(t, n);
///   }
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

/// Top row of the first line when the caller passes y < 0: centred on the
/// screen for one row, or for length div (W div 8) rows of a centred long text.
int16_t GlyphDefaultRow(int16_t x, uint8_t length, uint16_t width, uint16_t height);

/// Characters of the next line of rest (not empty), at least 1. x < 0 centres.
uint8_t GlyphLineLength(int16_t x, uint16_t width, const ShortText& rest);

/// Removes a drawn line of n characters from the front of rest, and the space
/// that follows it, if any.
void GlyphDropLine(ShortText& rest, uint8_t n);

// Glyph text layout cases on the 320x200 screen, as data: the host tests check
// the layout against them, and probe tests draw the same cases with
// DrawText13, DrawTextUnchained and, in 320x200 VBE modes, the banked
// renderers, and look for each line's cells on screen.
#pragma once
#include <stdint.h>

#include "rt/short_text.h"

// count spaces, or count letters from first on, cycling A..Z, so that
// neighbouring letters differ.
struct TextRun {
    char first;
    uint8_t count;
};

struct ExpectedLine {
    int16_t top;             // pixel row of the line's top
    uint16_t left13;         // DrawText13: pixel column of the first cell
    uint16_t leftUnchained;  // DrawTextUnchained: pixel column of the first cell
    uint8_t first;           // index in the whole text of the line's first character
    uint8_t count;           // characters drawn
};

struct GlyphLayoutCase {
    const char* name;
    int16_t x;
    int16_t y;
    const char* literal;  // the text, or nullptr to build it from runs
    TextRun runs[6];
    uint8_t lineCount;
    ExpectedLine lines[8];
};

inline ShortText GlyphCaseText(const GlyphLayoutCase& c) {
    ShortText t{};
    if (c.literal) {
        for (const char* p = c.literal; *p && t.length < 255; ++p) t.chars[t.length++] = *p;
        return t;
    }
    for (const TextRun& r : c.runs) {
        for (uint8_t i = 0; i < r.count && t.length < 255; ++i)
            t.chars[t.length++] = r.first == ' ' ? ' ' : static_cast<char>('A' + (r.first - 'A' + i) % 26);
    }
    return t;
}

// The meter's text: a ten-character number and " fps".
#define GLYPH_RATE_TEXT "   70.0862 fps"

inline const GlyphLayoutCase GlyphLayoutCases[] = {
    {"EmptyAtOrigin", 0, 0, "", {}, 0, {}},
    {"EmptyCentredDefaultRow", -1, -1, "", {}, 0, {}},
    {"RateTextAtOrigin", 0, 0, GLYPH_RATE_TEXT, {}, 1, {{0, 0, 0, 0, 14}}},
    {"RateTextCentredAtRow10", -1, 10, GLYPH_RATE_TEXT, {}, 1, {{10, 104, 111, 0, 14}}},
    {"CentredOnEightPixels", -8, 0, GLYPH_RATE_TEXT, {}, 1, {{0, 104, 104, 0, 14}}},
    // 160 - 52 = 108; the unchained renderer lowers it to a multiple of 8.
    {"UnchainedLowersCentredStart", -8, 0, nullptr, {{'A', 13}}, 1, {{0, 108, 104, 0, 13}}},
    {"DefaultRowLeftAligned", 0, -1, GLYPH_RATE_TEXT, {}, 1, {{96, 0, 0, 0, 14}}},
    {"DefaultRowLeftAlignedIgnoresLength",
     0,
     -1,
     nullptr,
     {{'A', 100}},
     3,
     {{96, 0, 0, 0, 40}, {104, 0, 0, 40, 40}, {112, 0, 0, 80, 20}}},
    {"DefaultRowCentred40", -1, -1, nullptr, {{'A', 40}}, 1, {{96, 0, 7, 0, 40}}},
    {"DefaultRowCentred41", -1, -1, nullptr, {{'A', 41}}, 2, {{96, 0, 7, 0, 40}, {104, 156, 159, 40, 1}}},
    {"DefaultRowCentred80", -1, -1, nullptr, {{'A', 80}}, 2, {{92, 0, 7, 0, 40}, {100, 0, 7, 40, 40}}},
    {"DefaultRowCentred100",
     -1,
     -1,
     nullptr,
     {{'A', 100}},
     3,
     {{92, 0, 7, 0, 40}, {100, 0, 7, 40, 40}, {108, 80, 87, 80, 20}}},
    {"DefaultRowCentred255",
     -1,
     -1,
     nullptr,
     {{'A', 255}},
     7,
     {{76, 0, 7, 0, 40},
      {84, 0, 7, 40, 40},
      {92, 0, 7, 80, 40},
      {100, 0, 7, 120, 40},
      {108, 0, 7, 160, 40},
      {116, 0, 7, 200, 40},
      {124, 100, 103, 240, 15}}},
    // Centred from x <= -8: the row's room is W whatever x is, and the
    // unchained start adds x and 7 (4 for -100, 0 for multiples of 8).
    {"DefaultRowCentred100AtMinus8",
     -8,
     -1,
     nullptr,
     {{'A', 100}},
     3,
     {{92, 0, 0, 0, 40}, {100, 0, 0, 40, 40}, {108, 80, 80, 80, 20}}},
    {"DefaultRowCentred41AtMinus100", -100, -1, nullptr, {{'A', 41}}, 2, {{96, 0, 4, 0, 40}, {104, 156, 156, 40, 1}}},
    {"DefaultRowCentred255AtMinus32768",
     -32768,
     -1,
     nullptr,
     {{'A', 255}},
     7,
     {{76, 0, 0, 0, 40},
      {84, 0, 0, 40, 40},
      {92, 0, 0, 80, 40},
      {100, 0, 0, 120, 40},
      {108, 0, 0, 160, 40},
      {116, 0, 0, 200, 40},
      {124, 100, 96, 240, 15}}},
    {"CentredWordWrapAtMinus256",
     -256,
     -1,
     nullptr,
     {{'A', 35}, {' ', 1}, {'W', 4}, {' ', 1}, {'Z', 1}},
     2,
     {{96, 20, 16, 0, 35}, {104, 136, 136, 36, 6}}},
    {"FortyFitOneRow", 0, 0, nullptr, {{'A', 40}}, 1, {{0, 0, 0, 0, 40}}},
    // The fit test is inclusive, so a space inside a full row is no break.
    {"FortyWithSpaceFitOneRow", 0, 0, nullptr, {{'A', 35}, {' ', 1}, {'W', 4}}, 1, {{0, 0, 0, 0, 40}}},
    {"FortyOneSplitAtBreakColumn", 0, 0, nullptr, {{'A', 41}}, 2, {{0, 0, 0, 0, 40}, {8, 0, 0, 40, 1}}},
    // The 4-letter word ends on the break column yet moves down.
    {"WordOnBreakColumnMoves",
     0,
     0,
     nullptr,
     {{'A', 35}, {' ', 1}, {'W', 4}, {' ', 1}, {'Z', 1}},
     2,
     {{0, 0, 0, 0, 35}, {8, 0, 0, 36, 6}}},
    {"CentredWordWrap",
     -1,
     -1,
     nullptr,
     {{'A', 35}, {' ', 1}, {'W', 4}, {' ', 1}, {'Z', 1}},
     2,
     {{96, 20, 23, 0, 35}, {104, 136, 143, 36, 6}}},
    {"LongWordIsCut", 0, 0, nullptr, {{'A', 50}}, 2, {{0, 0, 0, 0, 40}, {8, 0, 0, 40, 10}}},
    {"FiftySpaces", 0, 0, nullptr, {{' ', 50}}, 2, {{0, 0, 0, 0, 39}, {8, 0, 0, 40, 10}}},
    {"LeadingSpaceIsNoBreak", 0, 0, nullptr, {{' ', 1}, {'A', 45}}, 2, {{0, 0, 0, 0, 40}, {8, 0, 0, 40, 6}}},
    // Only the break space goes; the rest of the run stays as blank cells.
    {"SpaceRunKeepsOtherSpaces",
     0,
     0,
     nullptr,
     {{'A', 38}, {' ', 4}, {'B', 3}},
     2,
     {{0, 0, 0, 0, 39}, {8, 0, 0, 40, 5}}},
    {"BreakColumnFromX",
     100,
     20,
     nullptr,
     {{'A', 26}, {' ', 1}, {'B', 5}},
     2,
     {{20, 100, 100, 0, 26}, {28, 100, 100, 27, 5}}},
    {"TwoWordsAt304", 304, 0, "AB CD", {}, 2, {{0, 304, 304, 0, 2}, {8, 304, 304, 3, 2}}},
    // A break space that ends the text goes too: no line of one blank after it.
    {"TrailingBreakSpaceAt304", 304, 0, "AB CD ", {}, 2, {{0, 304, 304, 0, 2}, {8, 304, 304, 3, 2}}},
    {"CentredTrailingBreakSpace", -8, -1, nullptr, {{'A', 40}, {' ', 1}}, 1, {{96, 0, 0, 0, 40}}},
    {"LastWholeCellAt312", 312, 0, "AB", {}, 2, {{0, 312, 312, 0, 1}, {8, 312, 312, 1, 1}}},
    // Less than a cell of room still draws one character a line.
    {"PastLastWholeCell", 316, 0, "AB", {}, 2, {{0, 316, 316, 0, 1}, {8, 316, 316, 1, 1}}},
    // Code page 437: a box corner and e-acute, e-grave.
    {"HighCodes", 0, 0, "\xC9\xCD\xBB \x82t\x82 \x8A", {}, 1, {{0, 0, 0, 0, 9}}},
};

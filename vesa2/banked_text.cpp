/*
 * Draws text line by line, cell by cell and pixel by pixel. Each public renderer packs its colours
 * and hands DrawBanked its own copy of the text, which is used up as lines are drawn. DrawBanked
 * works out where a line starts, DrawCell turns font bits into foreground or background pixels,
 * and Put picks the writer for the depth. PrepareMode must have run first, since sizes, pitch and
 * bank moves depend on what it sets up.
 */
#include "vesa2/banked_text.h"
#include "pc/far_mem.h"
#include "pc/rom_font.h"
#include "vesa2/pixel_writers.h"
#include "vesa2/vbe_calls.h"
#include "vga/glyph_layout.h"

// Loop state of the renderers, kept at module level: not re-entrant.
static uint16_t CharIndex;
static uint16_t GlyphRow;
static uint32_t PixelOffset;
// Top left pixel of the current cell; DrawCell only reads it, so DrawBanked can step it to the
// next cell.
static uint32_t CellOffset;

// The colours of one draw, as the pixel writer of the depth takes them.
struct Colour {
  uint8_t red, green, blue, reserved;
};

enum class Depth : uint8_t { V8, V15, V16, V24, V32 };

// Indexed by the value of Depth, so both must keep the same order.
static const uint8_t BytesPerPixel[] = {1, 2, 2, 3, 4};

static inline void Put(Depth depth, uint32_t offset, const Colour& c) {
  switch (depth) {
    case Depth::V8: PutPixel8(offset, c.red); break;
    case Depth::V15: PutPixel15(offset, c.red, c.green, c.blue); break;
    case Depth::V16: PutPixel16(offset, c.red, c.green, c.blue); break;
    case Depth::V24: PutPixel24(offset, c.red, c.green, c.blue); break;
    case Depth::V32: PutPixel32(offset, c.red, c.green, c.blue, c.reserved); break;
  }
}

// One opaque cell starting at CellOffset.
static void DrawCell(Depth depth, uint8_t c, const Colour& fg, const Colour& bg) {
  const uint8_t b = BytesPerPixel[static_cast<uint8_t>(depth)];
  // Eight bytes a glyph: character 65 starts 520 bytes into the font.
  const uint16_t glyph = static_cast<uint16_t>(RomFont8x8.offset + 8 * c);
  PixelOffset = CellOffset;
  for (GlyphRow = 0; GlyphRow < 8; ++GlyphRow) {
    // GS again at every row: a window function may have used it.
    set_gs(RomFont8x8.segment);
    uint8_t bits = rdgs8(static_cast<uint16_t>(glyph + GlyphRow));
    for (uint8_t p = 0; p < 8; ++p) {
      Put(depth, PixelOffset, (bits & 0x80) ? fg : bg);
      bits = static_cast<uint8_t>(bits << 1);
      PixelOffset += b;
    }
    // The row's pixels have already advanced 8 * b bytes, so only the rest of the pitch is added:
    // 632 for 640-byte rows at one byte a pixel.
    PixelOffset += ModeInfo.BytesPerScanLine - 8u * b;
  }
}

static void DrawBanked(Depth depth, int16_t x, int16_t y, ShortText& text, const Colour& fg,
                       const Colour& bg) {
  // 16-bit width and height: the shared layout keeps the cell count of a
  // mode 2048 or more pixels wide, which 8 bits would not hold.
  const uint16_t width = ModeInfo.XResolution;
  const uint16_t height = ModeInfo.YResolution;
  const uint8_t b = BytesPerPixel[static_cast<uint8_t>(depth)];
  // Must precede the loop, while text.length still counts the whole text.
  if (y < 0) y = GlyphDefaultRow(x, text.length, width, height);
  while (text.length > 0) {
    uint8_t n = GlyphLineLength(x, width, text);
    // At two bytes a pixel and a pitch of 1280, x = 8, y = 16 gives 20480 + 16 = 20496.
    CellOffset = static_cast<uint32_t>(static_cast<uint16_t>(y)) * ModeInfo.BytesPerScanLine +
                 BankedLineStart(x, n, width, b);
    for (CharIndex = 0; CharIndex < n; ++CharIndex) {
      DrawCell(depth, static_cast<uint8_t>(text.chars[CharIndex]), fg, bg);
      CellOffset += 8u * b;
    }
    y = static_cast<int16_t>(y + 8);
    // Only after drawing, because the cells are read from the front of text.chars.
    GlyphDropLine(text, n);
  }
}

void DrawTextV8(int16_t x, int16_t y, ShortText text, uint8_t fg, uint8_t bg) {
  // The palette index travels in red, the one channel Put passes on for V8.
  DrawBanked(Depth::V8, x, y, text, Colour{fg, 0, 0, 0}, Colour{bg, 0, 0, 0});
}

void DrawTextV15(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue) {
  DrawBanked(Depth::V15, x, y, text, Colour{fg_red, fg_green, fg_blue, 0},
             Colour{bg_red, bg_green, bg_blue, 0});
}

void DrawTextV16(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue) {
  DrawBanked(Depth::V16, x, y, text, Colour{fg_red, fg_green, fg_blue, 0},
             Colour{bg_red, bg_green, bg_blue, 0});
}

void DrawTextV24(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t bg_red, uint8_t bg_green, uint8_t bg_blue) {
  DrawBanked(Depth::V24, x, y, text, Colour{fg_red, fg_green, fg_blue, 0},
             Colour{bg_red, bg_green, bg_blue, 0});
}

void DrawTextV32(int16_t x, int16_t y, ShortText text, uint8_t fg_red, uint8_t fg_green,
                 uint8_t fg_blue, uint8_t fg_reserved, uint8_t bg_red, uint8_t bg_green,
                 uint8_t bg_blue, uint8_t bg_reserved) {
  DrawBanked(Depth::V32, x, y, text, Colour{fg_red, fg_green, fg_blue, fg_reserved},
             Colour{bg_red, bg_green, bg_blue, bg_reserved});
}

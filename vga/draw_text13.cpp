#include "vga/draw_text13.h"
#include "pc/far_mem.h"
#include "pc/mode13.h"
#include "pc/rom_font.h"
#include "vga/glyph_layout.h"

// Loop state of the renderer, kept at module level: not re-entrant.
static uint16_t CharIndex;
static uint16_t GlyphRow;
static uint16_t PixelOffset;
static uint16_t CellOffset;

// One opaque cell at CellOffset (FS: surface, GS: font). A function of its own,
// so that the pixel loop keeps its values in registers.
static __attribute__((noinline)) void DrawCell13(uint16_t glyph, uint8_t fg, uint8_t bg) {
  const uint8_t diff = fg ^ bg;
  PixelOffset = CellOffset;
  for (GlyphRow = 0; GlyphRow < 8; ++GlyphRow) {
    uint8_t bits = rdgs8(static_cast<uint16_t>(glyph + GlyphRow));
    for (uint16_t p = PixelOffset, end = static_cast<uint16_t>(p + 8); p != end; ++p) {
      // bg, turned into fg where bit 7 is set: no branch per pixel.
      wrfs8(p, static_cast<uint8_t>(bg ^ (diff & -(bits >> 7))));
      bits = static_cast<uint8_t>(bits << 1);
    }
    PixelOffset = static_cast<uint16_t>(PixelOffset + Mode13Width);
  }
}

void DrawText13(int16_t x, int16_t y, ShortText text, uint8_t fg, uint8_t bg) {
  if (y < 0) y = GlyphDefaultRow(x, text.length, Mode13Width, Mode13Height);
  set_fs(Mode13Surface.segment);
  set_gs(RomFont8x8.segment);
  while (text.length > 0) {
    uint8_t n = GlyphLineLength(x, Mode13Width, text);
    // Offsets are 16-bit and wrap like the segment does.
    CellOffset = static_cast<uint16_t>(
        Mode13Surface.offset + static_cast<uint16_t>(y) * Mode13Width + Mode13LineLeft(x, n));
    for (CharIndex = 0; CharIndex < n; ++CharIndex) {
      uint8_t c = static_cast<uint8_t>(text.chars[CharIndex]);
      DrawCell13(static_cast<uint16_t>(RomFont8x8.offset + 8 * c), fg, bg);
      CellOffset = static_cast<uint16_t>(CellOffset + 8);
    }
    y = static_cast<int16_t>(y + 8);
    GlyphDropLine(text, n);
  }
}

// Glyph text read back from the screen in every graphics organisation.
#include "testpc/readback.h"
#include "fixture.h"
#include "testpc/vbe.h"
#include "testpc/vga.h"

using namespace testpc;

namespace {

enum class Kind { Mode13, Unchained, Vbe };

// Colours are raw pixel values as the mode stores them. wrong_fg is a near miss of fg, and third
// equals neither fg nor bg.
struct Case {
    const char* name;
    Kind kind;
    uint8_t bpp;  // VBE only
    Colour fg, bg, wrong_fg, third;
};

void set_up(Machine& m, const Case& c) {
    if (c.kind == Kind::Vbe) {
        ModeInfo mi = ModeInfo::graphics(640, 480, c.bpp);
        mi.bytes_per_scan_line = uint16_t(mi.bytes_per_scan_line + 64);  // rows are padded
        m.vbe().describe(0x130, mi);
        m.vbe().set_start_mode(0x130);
        return;
    }
    m.vbe().set_start_mode(0x13);
    if (c.kind == Kind::Unchained) {
        // Port 3C4h selects sequencer register 4 and 3C5h then writes it, so the order matters.
        // The value 06h leaves the chain-4 bit clear, which spreads neighbouring pixels over the
        // four planes.
        m.vga().out8(0x3C4, 4);
        m.vga().out8(0x3C5, 0x06);
    }
}

// Puts one pixel where the mode keeps it, addressed here independently of
// the reader.
void put(Machine& m, const Case& c, int x, int y, Colour v) {
    switch (c.kind) {
        case Kind::Mode13: m.vga().write8(uint32_t(y * 320 + x), uint8_t(v)); break;
        // Four neighbouring pixels share one offset, one in each plane, so a row takes 80 bytes.
        // Pixel (3, 5) goes to plane 3 at offset 400.
        case Kind::Unchained: m.vga().plane(x % 4, uint16_t(y * 80 + x / 4)) = uint8_t(v); break;
        case Kind::Vbe: {
            // Mode 130h must have been described by set_up before this pointer is followed.
            const ModeInfo& mi = *m.vbe().mode_info(0x130);
            // 15 bpp needs its own case, since 15 / 8 would give one byte instead of two.
            unsigned bytes = c.bpp == 15 ? 2 : c.bpp / 8;
            size_t a = size_t(y) * mi.bytes_per_scan_line + size_t(x) * bytes;
            // Low byte first: at 24 bpp, 112233h is stored as 33h, 22h, 11h.
            for (unsigned i = 0; i < bytes; i++) m.vbe().framebuffer()[a + i] = uint8_t(v >> (8 * i));
            break;
        }
    }
}

// Paints background pixels as well as glyph pixels, so each cell is fully overwritten whatever was
// there before.
void paint(Machine& m, const Case& c, int x, int y, const std::string& s) {
    auto font = m.read_bytes(Linear(m.rom_font()), 2048);
    for (size_t k = 0; k < s.size(); k++)
        for (int r = 0; r < 8; r++)
            for (int p = 0; p < 8; p++) {
                // The cast keeps characters above 7Fh from becoming negative indexes where char is
                // signed.
                bool on = font[uint8_t(s[k]) * 8 + r] & (0x80 >> p);
                put(m, c, x + int(k) * 8 + p, y + r, on ? c.fg : c.bg);
            }
}

// Each wrong_fg is one step from fg in a single component. At 32 bpp only the fourth byte differs,
// so the reader has to compare the whole stored value.
const Case kCases[] = {
    {"mode 13h", Kind::Mode13, 8, 15, 0, 14, 7},
    {"unchained", Kind::Unchained, 8, 255, 1, 254, 2},
    {"VBE 8 bpp", Kind::Vbe, 8, 255, 0, 254, 9},
    {"VBE 15 bpp", Kind::Vbe, 15, colour15(31, 31, 31), 0, colour15(31, 31, 30), colour15(1, 0, 0)},
    {"VBE 16 bpp", Kind::Vbe, 16, colour16(31, 63, 31), 0, colour16(31, 62, 31), colour16(0, 1, 0)},
    {"VBE 24 bpp", Kind::Vbe, 24, colour24(255, 255, 255), 0, colour24(255, 254, 255), colour24(0, 0, 1)},
    {"VBE 32 bpp", Kind::Vbe, 32, colour32(255, 255, 255, 0), 0, colour32(255, 255, 255, 1), colour32(0, 0, 0, 1)},
};

TEST(ReadGlyphText, ReadsTheRateLineInEveryMode) {
    const std::string rate = "    993.08 fps";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Machine m;
        set_up(m, c);
        paint(m, c, 3, 5, rate);  // x not on a byte or plane boundary
        EXPECT_EQ(read_glyph_text(m, 3, 5, 14, c.fg, c.bg), rate);
        // Pixels 4 to 11 cover the rest of the first blank cell and the first column of the
        // second, so all are background.
        EXPECT_EQ(read_glyph_text(m, 4, 5, 1, c.fg, c.bg), std::string(1, ' ')) << "blank, one pixel off";
        // Character 4 is the first 9. Read one row too low it fits no glyph, which comes back as a
        // NUL.
        EXPECT_EQ(read_glyph_text(m, 3 + 8 * 4, 6, 1, c.fg, c.bg), std::string(1, '\0')) << "a row off";

        // A near miss of the foreground matches nothing but the blank cells.
        std::string want;
        // Blank cells contain no foreground pixels, so they still match whatever foreground is
        // asked for.
        for (char ch : rate) want += ch == ' ' ? ' ' : '\0';
        EXPECT_EQ(read_glyph_text(m, 3, 5, 14, c.wrong_fg, c.bg), want);

        // One pixel of another colour spoils its cell only.
        put(m, c, 3 + 8 * 5 + 7, 5 + 7, c.third);
        // The length is given because the string holds a NUL. An octal escape takes at most three
        // digits, so the 3 after \000 is a character of its own.
        EXPECT_EQ(read_glyph_text(m, 3, 5, 14, c.fg, c.bg), std::string("    9\0003.08 fps", 14));
    }
}

TEST(ReadGlyphText, QuestionMarksBlanksAndEdges) {
    Machine m;
    const Case& c = kCases[0];
    set_up(m, c);
    paint(m, c, 0, 0, "??????????");
    // Two cells from x = 304 end exactly at 320, so the third cell read below starts outside the
    // screen.
    paint(m, c, 304, 192, "AB");
    EXPECT_EQ(read_glyph_text(m, 0, 0, 10, c.fg, c.bg), "??????????") << "'?' is a glyph like any other";
    EXPECT_EQ(read_glyph_text(m, 304, 192, 3, c.fg, c.bg), std::string("AB\0", 3)) << "past the right edge";
    EXPECT_EQ(read_glyph_text(m, 100, 100, 2, c.fg, c.bg), "  ") << "a cleared screen is blank in bg 0";
    // With equal colours a glyph could not be told from a blank, so the call is refused.
    EXPECT_THROW(read_glyph_text(m, 0, 0, 1, 5, 5), std::invalid_argument);

    Machine text;  // mode 3 has no pixels
    EXPECT_EQ(screen_width(text), 0);
    EXPECT_FALSE(screen_pixel(text, 0, 0).has_value());
    EXPECT_EQ(read_glyph_text(text, 0, 0, 1, 15, 0), std::string(1, '\0'));
}

}  // namespace

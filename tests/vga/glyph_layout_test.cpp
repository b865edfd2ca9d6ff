// Host tests of the glyph text layout and of each renderer's line placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vga/glyph_layout_cases.h"
#include "vga/draw_text13.h"
#include "vga/glyph_layout.h"
#include "vga/unchained_text.h"

// Failures name the case instead of dumping its bytes.
void PrintTo(const GlyphLayoutCase& c, std::ostream* os) { *os << c.name; }

namespace {

// A line as the layout yields it, before any renderer turns it into a screen position.
struct Line {
    int16_t top;
    // Index in the whole text, though the layout itself only sees what remains of it.
    uint8_t first;
    uint8_t count;
};

// Runs the layout the way every renderer does and records the lines.
std::vector<Line> LayOut(int16_t x, int16_t y, ShortText t, uint16_t width, uint16_t height) {
    std::vector<Line> lines;
    // t is a copy that shrinks from the front with every line, so the full length is kept to work
    // out where each line began.
    const uint8_t total = t.length;
    // Needs the length of the whole text, so it comes before the first line is dropped. A centred
    // text of 100 letters on 320x200 starts at row 92, and its lines follow at 100 and 108.
    if (y < 0) y = GlyphDefaultRow(x, t.length, width, height);
    // The second condition stops the loop should a line length of 0 ever come back: the test then
    // fails on the number of lines instead of hanging.
    while (t.length > 0 && lines.size() <= total) {
        uint8_t n = GlyphLineLength(x, width, t);
        lines.push_back({y, static_cast<uint8_t>(total - t.length), n});
        y = static_cast<int16_t>(y + 8);
        // Comes after the line is recorded, because it shortens t, by n characters and by a space
        // that follows them.
        GlyphDropLine(t, n);
    }
    return lines;
}

// Pixel column of pixel p of the first cell of an unchained line, from the
// byte offset and the plane that the renderer's tables select for it.
int UnchainedColumn(int16_t x, uint8_t n, int p) {
    // Unchained memory holds four neighbouring pixels at one byte address, one per plane, so a
    // column is 4 * byte + plane. The high byte of a mask has the bit of its plane. For x = 5 and
    // p = 3 the line byte is 0, the offset 2 and the mask 0102h, plane 0: column 8, which is 5 +
    // 3.
    uint16_t masks[4];
    uint8_t offsets[8];
    UnchainedPixelTables(x, masks, offsets);
    int plane = __builtin_ctz(masks[p & 3] >> 8);
    return 4 * (UnchainedLineByte(x, n) + offsets[p]) + plane;
}

class GlyphLayout320 : public testing::TestWithParam<GlyphLayoutCase> {};

TEST_P(GlyphLayout320, LinesRowsAndLeftEdges) {
    const GlyphLayoutCase& c = GetParam();
    std::vector<Line> got = LayOut(c.x, c.y, GlyphCaseText(c), 320, 200);
    // ASSERT, because the loop indexes the expected lines by the number of lines laid out.
    ASSERT_EQ(got.size(), c.lineCount);
    for (size_t i = 0; i < got.size(); ++i) {
        const ExpectedLine& want = c.lines[i];
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(got[i].top, want.top);
        EXPECT_EQ(got[i].first, want.first);
        EXPECT_EQ(got[i].count, want.count);
        // The left edge is worked out per line from its own length, so the lines of a centred text
        // start at different columns.
        EXPECT_EQ(Mode13LineLeft(c.x, got[i].count), want.left13);
        // The plane changes with every pixel and the byte offset at every fourth, so a wrong table
        // entry could go unseen if only the first pixel were checked. With x = -1 and 14
        // characters the line byte is 26, the offset 1 and the plane 3: 4 * 27 + 3 = 111.
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(UnchainedColumn(c.x, got[i].count, p), want.leftUnchained + p) << "pixel " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GlyphLayout320, testing::ValuesIn(GlyphLayoutCases),
                         [](const testing::TestParamInfo<GlyphLayoutCase>& info) {
                             // GoogleTest accepts only unique names made of letters, digits and
                             // underscores here, which binds the names in the case table.
                             return std::string(info.param.name);
                         });

TEST(GlyphLayout, CaseTextsAreBuiltAsDescribed) {
    // The case table is only as good as its texts: spot-check the builder.
    GlyphLayoutCase word{"", 0, 0, nullptr, {{'Y', 4}, {' ', 2}, {'A', 1}}, 0, {}};
    ShortText t = GlyphCaseText(word);
    EXPECT_EQ(std::string(t.chars, t.length), "YZAB  A");
    for (const GlyphLayoutCase& c : GlyphLayoutCases) {
        ShortText ct = GlyphCaseText(c);
        unsigned drawn = 0;
        // The sum may fall short of the length, since spaces dropped at line breaks are not drawn.
        for (uint8_t i = 0; i < c.lineCount; ++i) drawn += c.lines[i].count;
        EXPECT_LE(drawn, ct.length) << c.name;
        // The lines reach the end of the text, but for a break space dropped there.
        if (c.lineCount) {
            const ExpectedLine& last = c.lines[c.lineCount - 1];
            unsigned end = last.first + last.count;
            // "AB CD " has its last line at index 3 with 2 characters, which ends at 5; the space
            // at index 5 was dropped, so the end moves to 6, the length.
            if (end + 1 == ct.length && ct.chars[end] == ' ') ++end;
            EXPECT_EQ(end, ct.length) << c.name;
        }
    }
}

// The same rules on the wider screens of the banked renderers.
TEST(GlyphLayout, OtherScreenSizes) {
    struct Case {
        uint16_t width, height;
        int16_t x, y;
        uint8_t letters;
        int16_t firstTop;
        std::vector<uint8_t> counts;
    };
    // Cells are 8 pixels wide: 80 fit in 640 and 100 in 800, but only 98 from x = 10, as 790 / 8
    // leaves a remainder. The default row of 255 letters on 800x600 is 292 = (600 - 16) / 2: the
    // two full rows count and the third, partly filled one does not.
    const Case cases[] = {
        {640, 480, 0, -1, 14, 236, {14}},
        {640, 480, -1, -1, 14, 236, {14}},
        {640, 480, -1, -1, 160, 232, {80, 80}},
        {800, 600, 0, 0, 101, 0, {100, 1}},
        {800, 600, -1, -1, 255, 292, {100, 100, 55}},
        {800, 600, 10, 0, 100, 0, {98, 2}},
    };
    for (const Case& c : cases) {
        ShortText t{};
        for (uint8_t i = 0; i < c.letters; ++i) t.chars[t.length++] = 'A';
        std::vector<Line> got = LayOut(c.x, c.y, t, c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " x=" + std::to_string(c.x) +
                     " letters " + std::to_string(c.letters));
        // Also guards got[0] and the index into counts below.
        ASSERT_EQ(got.size(), c.counts.size());
        EXPECT_EQ(got[0].top, c.firstTop);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].count, c.counts[i]);
            EXPECT_EQ(got[i].top, c.firstTop + 8 * static_cast<int>(i));
        }
    }
}

TEST(GlyphLayout, DropLineTakesOnlyTheSpaceRightAfterTheLine) {
    struct Case {
        std::string text;
        uint8_t n;
        std::string rest;
    };
    // Of two spaces the second stays and starts the next line. In " AB" with n = 1 the space is
    // the line itself, and the A after it must not be lost. A line that takes the whole text
    // leaves nothing.
    for (const Case& c : {Case{"AB CD", 2, "CD"}, Case{"AB  CD", 2, " CD"}, Case{"ABCD", 2, "CD"}, Case{"AB ", 2, ""},
                          Case{"AB", 2, ""}, Case{" AB", 1, "AB"}}) {
        ShortText t{};
        for (char ch : c.text) t.chars[t.length++] = ch;
        GlyphDropLine(t, c.n);
        EXPECT_EQ(std::string(t.chars, t.length), c.rest) << c.text << " n=" << int(c.n);
    }
}

TEST(UnchainedPixelTables, MasksAndByteOffsetsFollowX) {
    struct Case {
        int16_t x;
        uint16_t masks[4];
        uint8_t offsets[8];
    };
    // Offsets count from x lowered to a multiple of 8, so only the low three bits of x matter and
    // 8 gives the same tables as 0. For x = 5 pixel 0 is column 5, byte 1 and plane 1 (mask
    // 0202h), and pixel 3 is column 8, byte 2 and plane 0. The low byte 02h is the index of the
    // VGA sequencer's map mask register.
    const Case cases[] = {
        {0, {0x0102, 0x0202, 0x0402, 0x0802}, {0, 0, 0, 0, 1, 1, 1, 1}},
        {5, {0x0202, 0x0402, 0x0802, 0x0102}, {1, 1, 1, 2, 2, 2, 2, 3}},
        {3, {0x0802, 0x0102, 0x0202, 0x0402}, {0, 1, 1, 1, 1, 2, 2, 2}},
        {8, {0x0102, 0x0202, 0x0402, 0x0802}, {0, 0, 0, 0, 1, 1, 1, 1}},
        // Negative x in two's complement: -1 acts as 7 within its eight pixels.
        {-1, {0x0802, 0x0102, 0x0202, 0x0402}, {1, 2, 2, 2, 2, 3, 3, 3}},
        {-8, {0x0102, 0x0202, 0x0402, 0x0802}, {0, 0, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Zeroed so that a mask the function fails to write compares as 0, which no case expects.
        uint16_t masks[4] = {};
        uint8_t offsets[8] = {};
        UnchainedPixelTables(c.x, masks, offsets);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(masks[k], c.masks[k]) << "x=" << c.x << " k=" << k;
        for (int p = 0; p < 8; ++p) EXPECT_EQ(offsets[p], c.offsets[p]) << "x=" << c.x << " p=" << p;
    }
}

TEST(UnchainedLineByte, LeftAlignedAndLoweredCentred) {
    struct Case {
        int16_t x;
        uint8_t n;
        uint16_t byte;
    };
    // The byte is the start column lowered to a multiple of 8, divided by 4: 13 becomes 8 and
    // gives 2. A negative x centres the line: 13 characters start at 160 - 52 = 108, lowered to
    // 104, byte 26; a single one starts at 156, lowered to 152, byte 38. The low bits of x are
    // left to the pixel tables.
    for (const Case& c : {Case{0, 14, 0}, Case{5, 1, 0}, Case{13, 3, 2}, Case{312, 1, 78}, Case{-1, 14, 26},
                          Case{-8, 13, 26}, Case{-1, 40, 0}, Case{-1, 1, 38}}) {
        EXPECT_EQ(UnchainedLineByte(c.x, c.n), c.byte) << "x=" << c.x << " n=" << int(c.n);
    }
}

}  // namespace

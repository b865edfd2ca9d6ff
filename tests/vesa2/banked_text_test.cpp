// The banked text renderers: every byte of the framebuffer after a draw, in
// each depth, with the glyphs of the test PC's ROM font; the shared layout
// cases of the 320x200 renderers in a 320x200 mode of each depth, with the
// order of the stores.
#include <algorithm>
#include <map>

#include "tests/support/machine_reads.h"
#include "tests/vesa2/vesa2_probe_fixture.h"
#include "tests/vga/glyph_layout_cases.h"

namespace vesa2_test {
namespace {

using testpc::VbeConfig;

constexpr uint16_t kMode = 0x0120;

struct Depth {
    uint8_t bpp;
    uint16_t op;
    uint32_t fg, bg;                          // packed as the probe takes them
    std::vector<uint8_t> fg_bytes, bg_bytes;  // the pixel in memory
};

// Foreground and background differ in every byte, and no byte is 0, so that
// every byte written is seen.
const std::map<uint8_t, Depth> kDepths = {
    {8, {8, OpDrawTextV8, 0xC8, 0x64, {0xC8}, {0x64}}},
    {15, {15, OpDrawTextV15, Pack(21, 10, 5), Pack(1, 2, 3), {0x45, 0x55}, {0x43, 0x04}}},
    {16, {16, OpDrawTextV16, Pack(21, 42, 5), Pack(1, 2, 3), {0x45, 0xAD}, {0x43, 0x08}}},
    {24, {24, OpDrawTextV24, Pack(0x11, 0x22, 0x33), Pack(0x44, 0x55, 0x66), {0x33, 0x22, 0x11}, {0x66, 0x55, 0x44}}},
    {32,
     {32,
      OpDrawTextV32,
      Pack(0x11, 0x22, 0x33, 0x77),
      Pack(0x44, 0x55, 0x66, 0x88),
      {0x33, 0x22, 0x11, 0x77},
      {0x66, 0x55, 0x44, 0x88}}},
};

struct Line {
    uint32_t start;  // byte offset of the first cell
    std::string chars;
};

struct TextCase {
    const char* name;
    uint16_t width, height;
    uint8_t bpp;
    uint16_t scan_line;  // 0: width * bytes per pixel
    int16_t x, y;
    std::string text;
    std::vector<Line> lines;
    int moves;  // window moves expected, -1: not checked
};

std::string Letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

const std::string k14 = "0123456789ABCD";

const TextCase kCases[] = {
    {"DefaultRow640x480", 640, 480, 8, 640, 0, -1, k14, {{236 * 640, k14}}, 1},
    {"LongScanLines", 640, 480, 8, 1024, 0, -1, k14, {{236 * 1024, k14}}, -1},
    {"Centred8", 640, 480, 8, 0, -1, 10, k14, {{10 * 640 + 264, k14}}, 0},
    {"Centred15", 640, 480, 15, 0, -1, 10, k14, {{10 * 1280 + 528, k14}}, 0},
    {"Centred16", 640, 480, 16, 0, -1, 10, k14, {{10 * 1280 + 528, k14}}, 0},
    {"Centred24", 640, 480, 24, 0, -1, 10, k14, {{10 * 1920 + 792, k14}}, 0},
    {"Centred32", 640, 480, 32, 0, -1, 10, k14, {{10 * 2560 + 1056, k14}}, 0},
    {"HundredCellsFit800", 800, 600, 8, 0, 0, 0, Letters(100), {{0, Letters(100)}}, 0},
    {"HundredAndOneCells", 800, 600, 8, 0, 0, 0, Letters(101), {{0, Letters(100)}, {8 * 800, "W"}}, 0},
    {"CentredLongTextRow292",
     800,
     600,
     8,
     0,
     -1,
     -1,
     Letters(255),
     {{292 * 800, Letters(100)}, {300 * 800, Letters(200).substr(100)}, {308 * 800 + 180, Letters(255).substr(200)}},
     -1},
    {"X10At24Bits", 640, 480, 24, 0, 10, 0, "AB", {{30, "AB"}}, 0},
    // Breaks at the space; the cells of the first line cross into bank 1 at row 25.
    {"TwoLinesAt32Bits", 640, 480, 32, 0, 608, 20, "ab cd", {{20 * 2560 + 2432, "ab"}, {28 * 2560 + 2432, "cd"}}, -1},
    // Row 0 of the cell runs from 65532 to 65539, across the first bank edge.
    {"CellAcrossABankEdge8", 640, 480, 8, 0, 252, 102, "M", {{65532, "M"}}, -1},
    // A 3-byte pixel at 65535 itself straddles the edge.
    {"CellAcrossABankEdge24", 640, 480, 24, 0, 80, 34, "M", {{65520, "M"}}, -1},
    // 256 cells a row: more than 8 bits hold.
    {"Width2048", 2048, 16, 8, 0, -1, -1, std::string(255, 'W'), {{4 * 2048 + 4, std::string(255, 'W')}}, -1},
};

class BankedText : public Vesa2Probe {
protected:
    void Prepare(uint16_t width, uint16_t height, uint8_t bpp, uint16_t scan_line) {
        testpc::ModeInfo m = Graphics(width, height, bpp);
        if (scan_line) m.bytes_per_scan_line = scan_line;
        Start(StartedIn(kMode, m));
        probe->Call(OpPrepareMode, {kMode});
        vbe().clear_logs();
    }
};

TEST_F(BankedText, EveryByteOfTheLines) {
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Depth& d = kDepths.at(c.bpp);
        const uint32_t b = static_cast<uint32_t>(d.fg_bytes.size());
        const uint32_t s = c.scan_line ? c.scan_line : c.width * b;
        Prepare(c.width, c.height, c.bpp, c.scan_line);
        probe->CallText(d.op, c.text, {static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), d.fg, d.bg});
        std::vector<uint8_t> want(vbe().framebuffer().size(), 0);
        for (const Line& line : c.lines) {
            for (size_t k = 0; k < line.chars.size(); ++k) {
                uint8_t ch = static_cast<uint8_t>(line.chars[k]);
                uint32_t cell = line.start + 8 * b * static_cast<uint32_t>(k);
                for (int r = 0; r < 8; ++r) {
                    uint8_t bits = RomGlyphRow(*machine, ch, r);
                    for (int p = 0; p < 8; ++p) {
                        const auto& px = (bits & (0x80 >> p)) ? d.fg_bytes : d.bg_bytes;
                        for (uint32_t i = 0; i < b; ++i) want[cell + r * s + p * b + i] = px[i];
                    }
                }
            }
        }
        const auto& fb = vbe().framebuffer();
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < fb.size(); ++i) {
            if (fb[i] != want[i] && wrong++ == 0) first = i;
        }
        EXPECT_EQ(wrong, 0u) << "first wrong byte at " << first;
        if (c.moves >= 0) EXPECT_EQ(vbe().window_moves().size(), static_cast<size_t>(c.moves));
    }
}

// Every case of the 320x200 layout table, in every depth: at W = 320 each
// centred form puts a line's first pixel where DrawText13 does, x >= 0 is
// B * x bytes into the row. Each pixel is one writer call: cells left to
// right, each row by row from the top, each row left to right, the bytes of
// a pixel in address order (a 15- or 16-bit pixel as one word).
TEST_F(BankedText, SharedLayoutCasesInEveryDepth) {
    constexpr uint8_t kPaper = 0xE7;
    for (const auto& [bpp, d] : kDepths) {
        const uint32_t b = static_cast<uint32_t>(d.fg_bytes.size());
        Prepare(320, 200, bpp, 0);
        machine->set_video_log(true);
        for (const GlyphLayoutCase& c : GlyphLayoutCases) {
            SCOPED_TRACE(std::to_string(bpp) + " bits " + c.name);
            ShortText text = GlyphCaseText(c);
            auto& fb = vbe().framebuffer();
            std::fill(fb.begin(), fb.end(), kPaper);
            const uint16_t window = State().write_window;
            uint32_t position = vbe().window_position(window);
            vbe().clear_logs();
            machine->clear_video_log();
            probe->CallText(d.op, std::string(text.chars, text.length),
                            {static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), d.fg, d.bg});

            // Byte address and value of every byte due, in order.
            std::vector<std::pair<uint32_t, uint8_t>> due;
            for (int l = 0; l < c.lineCount; ++l) {
                const ExpectedLine& line = c.lines[l];
                for (int k = 0; k < line.count; ++k) {
                    uint8_t ch = static_cast<uint8_t>(text.chars[line.first + k]);
                    for (int r = 0; r < 8; ++r) {
                        uint8_t bits = RomGlyphRow(*machine, ch, r);
                        for (int p = 0; p < 8; ++p) {
                            uint32_t pixel = static_cast<uint32_t>((line.top + r) * 320 + line.left13 + 8 * k + p);
                            const auto& px = (bits & (0x80 >> p)) ? d.fg_bytes : d.bg_bytes;
                            for (uint32_t i = 0; i < b; ++i) due.push_back({pixel * b + i, px[i]});
                        }
                    }
                }
            }
            std::vector<uint8_t> want(fb.size(), kPaper);
            for (const auto& [at, v] : due) want[at] = v;
            size_t wrong = 0, first = 0;
            for (size_t i = 0; i < fb.size(); ++i)
                if (fb[i] != want[i] && wrong++ == 0) first = i;
            EXPECT_EQ(wrong, 0u) << "first wrong byte at " << first;

            // The stores as framebuffer addresses, the window moved as logged.
            const auto& moves = vbe().window_moves();
            size_t next_move = 0;
            std::vector<std::pair<uint32_t, uint8_t>> done;
            for (const testpc::VideoStore& v : machine->video_stores()) {
                for (; next_move < moves.size() && moves[next_move].instruction < v.instruction; ++next_move)
                    if (moves[next_move].window == window) position = moves[next_move].position;
                if (b == 2) EXPECT_EQ(v.size, 2u) << "a 2-byte pixel is one word";
                for (unsigned i = 0; i < v.size; ++i)
                    done.push_back({position * 0x10000 + v.offset + i, static_cast<uint8_t>(v.value >> (8 * i))});
            }
            size_t same = 0;
            while (same < done.size() && same < due.size() && done[same] == due[same]) ++same;
            EXPECT_EQ(done.size(), due.size());
            EXPECT_TRUE(same == done.size() && same == due.size()) << "the stores differ from byte " << same << " on";
        }
    }
}

TEST_F(BankedText, EmptyTextWritesNothing) {
    for (const auto& [bpp, d] : kDepths) {
        SCOPED_TRACE(static_cast<int>(bpp));
        Prepare(640, 480, bpp, 0);
        machine->set_video_log(true);
        for (int16_t x : {0, -1}) probe->CallText(d.op, "", {static_cast<uint16_t>(x), 0xFFFF, d.fg, d.bg});
        EXPECT_TRUE(machine->video_stores().empty());
        EXPECT_TRUE(vbe().window_moves().empty());
    }
}

// Every cell in one bank: only the line's first pixel moves the window, once
// per byte as any 24-bit pixel outside the current bank does.
TEST_F(BankedText, NoMoveWhileCellsStayInTheBank) {
    Prepare(640, 480, 24, 0);
    probe->CallText(OpDrawTextV24, k14, {0, 40, 0x112233, 0x445566});
    // Rows 40 to 47 of 1920 bytes: 76800 to 92159, all in bank 1.
    EXPECT_EQ(Moves(), (std::vector<uint16_t>{1, 1, 1}));
}

}  // namespace
}  // namespace vesa2_test

// MeterStart in each display kind, then MeterFrame: which renderer drew the
// placeholder, in which colours, and that nothing else on screen changed.
#include <optional>

#include "testpc/readback.h"
#include "testpc/vbe.h"
#include "tests/framemeter/meter_probe_fixture.h"

namespace meter_test {
namespace {

using testpc::Colour;

enum class Kind { Mode13, Unchained, UnchainedOffScreen, Vbe };

// One display set-up with the state MeterStart must leave and the pixels MeterFrame must produce.
struct DisplayCase {
    const char* name;
    Kind kind;
    uint8_t bpp;  // VBE only
    int16_t x, y;
    // Expected MeterVesa and MeterUnchained after the start, not inputs to it.
    bool vesa, unchained;
    // Colours as read back from the screen. In the direct-colour modes they are white and 0, while
    // MeterForeground and MeterBackground still hold palette indexes.
    Colour fg, bg;
    bool drawn;
};

constexpr uint16_t kVbeMode = 0x0120;
constexpr uint8_t kPaper = 7;
// An untouched 16-bit pixel thus reads 5A5Ah, which is neither the white nor the 0 that text is
// drawn in.
constexpr uint8_t kVbePaper = 0x5A;  // every byte of the framebuffer before the draw

// In the VBE cases MeterUnchained is set beforehand: a VESA start must keep it
// and still draw through the banked renderer.
const DisplayCase kCases[] = {
    {"Mode13", Kind::Mode13, 0, 40, 16, false, false, kBrightest, kDarkest, true},
    {"Unchained", Kind::Unchained, 0, 40, 16, false, true, kBrightest, kDarkest, true},
    {"UnchainedSurfaceOffScreen", Kind::UnchainedOffScreen, 0, 40, 0, false, false, kBrightest, kDarkest, true},
    {"Vbe8", Kind::Vbe, 8, 40, 16, true, true, kBrightest, kDarkest, true},
    {"Vbe15", Kind::Vbe, 15, 40, 16, true, true, testpc::colour15(31, 31, 31), 0, true},
    {"Vbe16", Kind::Vbe, 16, 40, 16, true, true, testpc::colour16(31, 63, 31), 0, true},
    {"Vbe24", Kind::Vbe, 24, 40, 16, true, true, testpc::colour24(255, 255, 255), 0, true},
    {"Vbe32", Kind::Vbe, 32, 40, 16, true, true, testpc::colour32(255, 255, 255, 0), 0, true},
    {"Vbe4BitsDrawsNothing", Kind::Vbe, 4, 40, 16, true, true, 0, 0, false},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class MeterDisplay : public MeterProbe, public ::testing::WithParamInterface<DisplayCase> {
protected:
    // Sets the mode, paints a known background and loads the palette, all before MeterStart, which
    // picks its colours from that palette.
    void Prepare(const DisplayCase& c) {
        if (c.kind == Kind::Vbe) {
            // The 4-bit mode starts as an 8-bit description and is then patched to planar: 640
            // pixels at 8 per byte make 80 bytes per line.
            testpc::ModeInfo info = testpc::ModeInfo::graphics(640, 480, c.bpp == 4 ? 8 : c.bpp);
            if (c.bpp == 4) {
                info.bits_per_pixel = 4;
                info.memory_model = 3;  // planar
                info.bytes_per_scan_line = 80;
            }
            testpc::Scenario s;
            s.vbe.modes[kVbeMode] = info;
            s.vbe.start_mode = kVbeMode;
            Start(s);
            ASSERT_EQ(probe->Result(OpVesa2Startup), kVbeMode);
            std::fill(machine->vbe().framebuffer().begin(), machine->vbe().framebuffer().end(), kVbePaper);
            machine->write8(At("MeterUnchained"), 1);
        } else {
            Start();
            probe->Call(c.kind == Kind::Mode13 ? uint16_t{OpEnterMode13} : uint16_t{OpEnterUnchained});
            // All 64 KB of each plane are painted, not just the visible part, so the whole picture
            // starts out uniform.
            for (int p = 0; p < 4; ++p)
                for (uint32_t a = 0; a < 0x10000; ++a) machine->vga().plane(p, static_cast<uint16_t>(a)) = kPaper;
            if (c.kind == Kind::UnchainedOffScreen) {
                auto r = probe->Call(OpUseSurfaceBuffer);
                // The probe returns the surface as a far pointer, offset in r[0] and segment in
                // r[1]; the linear address lets the test reach it directly in memory.
                buffer = Machine::linear(static_cast<uint16_t>(r[1]), static_cast<uint16_t>(r[0]));
                std::vector<uint8_t> paper(SurfaceBufferRows * 320, kPaper);
                machine->write_bytes(buffer, paper.data(), paper.size());
            }
        }
        SetPalette(kBrightest, kDarkest);
    }

    // Pixels go in row by row, so index i stands for x = i % w, y = i / w; the test relies on this
    // order to locate a change.
    std::vector<std::optional<Colour>> Screen() const {
        std::vector<std::optional<Colour>> px;
        int w = testpc::screen_width(*machine), h = testpc::screen_height(*machine);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(testpc::screen_pixel(*machine, x, y));
        return px;
    }

    // The 14 cells at (x, y) in the off-screen buffer, from the ROM font.
    std::vector<uint8_t> ExpectedBuffer(const DisplayCase& c) const {
        // Starting from paper everywhere makes a comparison of the whole buffer catch stray writes
        // as well as wrong glyphs.
        std::vector<uint8_t> b(SurfaceBufferRows * 320, kPaper);
        for (size_t k = 0; k < kPlaceholder.size(); ++k) {
            for (int r = 0; r < 8; ++r) {
                uint8_t g = RomGlyphRow(*machine, static_cast<uint8_t>(kPlaceholder[k]), r);
                // Bit 7 is the leftmost pixel: a row of 18h lights p = 3 and 4. With x = 40 and y
                // = 0, the second cell's row 2 begins at 2 * 320 + 40 + 8 = 688.
                for (int p = 0; p < 8; ++p)
                    b[(c.y + r) * 320 + c.x + 8 * k + p] = (g >> (7 - p)) & 1 ? kBrightest : kDarkest;
            }
        }
        return b;
    }

    uint32_t buffer = 0;  // linear address of the off-screen surface
};

TEST_P(MeterDisplay, StartPicksTheRendererAndColoursThatFrameDraws) {
    const DisplayCase& c = GetParam();
    Prepare(c);
    // A failed ASSERT inside Prepare only leaves Prepare, so the test has to stop itself here.
    if (HasFatalFailure()) return;

    MeterStart(c.x, c.y, false);
    EXPECT_EQ(U8("MeterVesa"), c.vesa);
    EXPECT_EQ(U8("MeterUnchained"), c.unchained);
    EXPECT_EQ(U8("MeterForeground"), kBrightest);
    EXPECT_EQ(U8("MeterBackground"), kDarkest);
    EXPECT_EQ(S16("MeterX"), c.x);
    EXPECT_EQ(S16("MeterY"), c.y);
    EXPECT_EQ(U8("MeterAlways"), 0);
    EXPECT_EQ(MeterText(), kPlaceholder);
    EXPECT_EQ(U8("MeterStale"), 1);
    EXPECT_EQ(Far("SavedTickVector"), machine->default_vector(0x1C));
    EXPECT_EQ(machine->vector(0x1C), Entry());

    // Taken after MeterStart, so that the comparison below covers the changes of MeterFrame alone.
    std::vector<std::optional<Colour>> before = Screen();
    std::vector<uint8_t> framebuffer = machine->vbe().framebuffer();
    // Drops what the set-up and the start logged; the checks on stores and window moves must see
    // the frame only.
    machine->vbe().clear_logs();
    machine->clear_video_log();
    machine->set_video_log(true);
    probe->Call(OpMeterFrame);
    machine->set_video_log(false);

    EXPECT_EQ(S32("FrameCount"), 1);
    EXPECT_EQ(U8("MeterStale"), 0);
    // With no renderer for the mode, the frame still counts and clears MeterStale but touches no
    // video memory and moves no window. The second call shows that counting goes on.
    if (!c.drawn) {
        EXPECT_TRUE(machine->video_stores().empty());
        EXPECT_TRUE(machine->vbe().framebuffer() == framebuffer);
        EXPECT_TRUE(machine->vbe().window_moves().empty());
        probe->Call(OpMeterFrame);
        EXPECT_EQ(S32("FrameCount"), 2);
        return;
    }

    std::vector<std::optional<Colour>> after = Screen();
    int w = testpc::screen_width(*machine);
    bool on_screen = c.kind != Kind::UnchainedOffScreen;
    int changed_outside = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
        // The placeholder's 14 cells of 8 by 8 pixels cover x 40 to 151 and, at y = 16, rows 16 to
        // 23. For the off-screen surface no pixel is exempt.
        bool in_box = on_screen && x >= c.x && x < c.x + 112 && y >= c.y && y < c.y + 8;
        if (!in_box && after[i] != before[i]) ++changed_outside;
    }
    EXPECT_EQ(changed_outside, 0);
    if (on_screen) {
        EXPECT_EQ(testpc::read_glyph_text(*machine, c.x, c.y, 14, c.fg, c.bg), kPlaceholder);
    } else {
        // The visible screen must stay untouched here, so the text is looked for in the surface
        // buffer instead.
        EXPECT_TRUE(machine->video_stores().empty()) << "A000h written";
        EXPECT_TRUE(machine->read_bytes(buffer, SurfaceBufferRows * 320) == ExpectedBuffer(c));
    }
}

// The case name becomes the test's suffix, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, MeterDisplay, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace meter_test

// The glyph text renderers of mode 13h and unchained VGA, drawing the shared
// table of layout cases in the test PC; every pixel of the screen is checked,
// and every store and Map Mask write in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "testpc/vga.h"
#include "tests/probe/probe_test.h"
#include "tests/support/machine_reads.h"
#include "tests/vga/glyph_layout_cases.h"

namespace {

constexpr uint8_t kFg = 200, kBg = 100, kPaper = 7;
constexpr int kWidth = 320, kHeight = 200;

enum class Kind { Mode13, Unchained };

std::string KindName(Kind k) { return k == Kind::Mode13 ? "DrawText13" : "DrawTextUnchained"; }

class GlyphText : public ProbeTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        unknown_services = UnknownServices::Allowed;
        Start();
    }

    bool Unchained() const { return GetParam() == Kind::Unchained; }

    void EnterMode() {
        probe->Call(Unchained() ? uint16_t{OpEnterUnchained} : uint16_t{OpEnterMode13});
        for (int i = 0; i < kWidth * kHeight; ++i) SetPixel(i, kPaper);
    }

    void SetPixel(int linear, uint8_t v) {
        if (Unchained()) {
            machine->vga().plane(linear % 4, static_cast<uint16_t>(linear / 4)) = v;
        } else {
            machine->vga().write8(static_cast<uint32_t>(linear), v);
        }
    }

    // Pixel linear = row * 320 + column, as both renderers address the screen.
    std::vector<uint8_t> Screen() {
        std::vector<uint8_t> px(kWidth * kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            px[i] = Unchained() ? machine->vga().plane(i % 4, static_cast<uint16_t>(i / 4))
                                : machine->vga().pixel13(static_cast<uint32_t>(i));
        }
        return px;
    }

    // A store of one byte into A000h, or (unchained) a Map Mask word to 3C4h.
    struct Event {
        bool mask;
        uint32_t offset;  // stores: from A0000h
        uint32_t value;
        bool operator==(const Event& o) const { return mask == o.mask && offset == o.offset && value == o.value; }
    };

    // Every glyph row a draw must make, in drawing order: cells left to right,
    // each row by row from the top; at is the pixel of the row's first column
    // (row * 320 + column), g its glyph bits.
    template <typename F>
    void ForEachGlyphRow(const GlyphLayoutCase& c, const ShortText& text, F row) {
        for (int l = 0; l < c.lineCount; ++l) {
            const ExpectedLine& line = c.lines[l];
            int left = Unchained() ? line.leftUnchained : line.left13;
            for (int k = 0; k < line.count; ++k) {
                uint8_t ch = static_cast<uint8_t>(text.chars[line.first + k]);
                for (int r = 0; r < 8; ++r) {
                    row(static_cast<uint32_t>((line.top + r) * kWidth + left + 8 * k), RomGlyphRow(*machine, ch, r));
                }
            }
        }
    }

    static uint8_t Colour(uint8_t g, int p) { return (g >> (7 - p)) & 1 ? kFg : kBg; }

    // What a draw must do, in order. Mode 13h: each row's pixels left to right.
    // Unchained: for k = 0..3 the mask of the plane of pixels k and k + 4, then
    // pixel k, then pixel k + 4.
    std::vector<Event> ExpectedEvents(const GlyphLayoutCase& c, const ShortText& text) {
        std::vector<Event> e;
        ForEachGlyphRow(c, text, [&](uint32_t at, uint8_t g) {
            auto pixel = [&](int p) {
                uint32_t linear = at + static_cast<uint32_t>(p);
                return Event{false, Unchained() ? linear / 4 : linear, Colour(g, p)};
            };
            if (!Unchained()) {
                for (int p = 0; p < 8; ++p) e.push_back(pixel(p));
                return;
            }
            for (int p = 0; p < 4; ++p) {
                uint32_t plane = (at + static_cast<uint32_t>(p)) & 3;
                e.push_back(Event{true, 0, 0x02u | (1u << plane) << 8});
                e.push_back(pixel(p));
                e.push_back(pixel(p + 4));
            }
        });
        return e;
    }

    // The stores and 3C4h writes of the logs, in the order they were made;
    // a store wider than a byte counts as one event per byte.
    std::vector<Event> LoggedEvents() {
        std::vector<std::pair<uint64_t, Event>> e;
        for (const testpc::PortAccess& a : PortWrites(*machine, 0x3C4))
            e.push_back({a.instruction, Event{true, 0, a.value}});
        for (const testpc::VideoStore& v : machine->video_stores())
            for (unsigned i = 0; i < v.size; ++i)
                e.push_back({v.instruction, Event{false, v.offset + i, (v.value >> (8 * i)) & 0xFF}});
        std::stable_sort(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Event> out;
        for (const auto& x : e) out.push_back(x.second);
        return out;
    }

    std::vector<uint8_t> Expected(const GlyphLayoutCase& c, const ShortText& text) {
        std::vector<uint8_t> px(kWidth * kHeight, kPaper);
        ForEachGlyphRow(c, text, [&](uint32_t at, uint8_t g) {
            for (int p = 0; p < 8; ++p) px[at + static_cast<uint32_t>(p)] = Colour(g, p);
        });
        return px;
    }
};

TEST_P(GlyphText, EveryLayoutCaseLandsPixelForPixel) {
    for (const GlyphLayoutCase& c : GlyphLayoutCases) {
        SCOPED_TRACE(KindName(GetParam()) + " " + c.name);
        EnterMode();
        ShortText text = GlyphCaseText(c);
        machine->clear_video_log();
        machine->set_video_log(true);
        machine->clear_port_log();
        machine->set_port_log(true);
        probe->CallText(Unchained() ? OpDrawTextUnchained : OpDrawText13, std::string(text.chars, text.length),
                        {static_cast<uint32_t>(static_cast<uint16_t>(c.x)),
                         static_cast<uint32_t>(static_cast<uint16_t>(c.y)), kFg, kBg});
        machine->set_video_log(false);
        machine->set_port_log(false);

        std::vector<uint8_t> got = Screen(), want = Expected(c, text);
        int wrong = 0;
        for (int i = 0; i < kWidth * kHeight && wrong < 5; ++i) {
            if (got[i] != want[i]) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is " << int(got[i]) << ", want "
                              << int(want[i]);
            }
        }
        // Opaque cells, each pixel stored once as a byte: 64 stores a character drawn.
        size_t drawn = 0;
        for (int l = 0; l < c.lineCount; ++l) drawn += c.lines[l].count;
        EXPECT_EQ(machine->video_stores().size(), 64 * drawn);
        for (const testpc::VideoStore& v : machine->video_stores()) ASSERT_EQ(v.size, 1u);

        // Every store and Map Mask write in its order; the unchained renderer
        // leaves the mask on plane (x + 3) & 3.
        std::vector<Event> done = LoggedEvents(), due = ExpectedEvents(c, text);
        size_t same = 0;
        while (same < done.size() && same < due.size() && done[same] == due[same]) ++same;
        EXPECT_EQ(done.size(), due.size());
        EXPECT_TRUE(same == done.size() && same == due.size())
            << "stores and mask writes differ from event " << same << " on";
        if (Unchained() && drawn > 0) {
            EXPECT_EQ(machine->vga().map_mask(), 1u << ((c.x + 3) & 3));
        }
    }
}

// Mode 13h draws wherever Mode13Surface points, the unchained renderer
// UnchainedPageOffset bytes into each plane: every line moves by that much,
// and the 16-bit offsets wrap inside the segment.
TEST_P(GlyphText, SurfaceOffsetOrPageOffsetMovesEveryLine) {
    const char* names[] = {"BreakColumnFromX", "DefaultRowCentred41AtMinus100"};
    for (uint16_t page : {uint16_t{16000}, uint16_t{0xFFB0}}) {
        for (const char* name : names) {
            const GlyphLayoutCase& c =
                *std::find_if(std::begin(GlyphLayoutCases), std::end(GlyphLayoutCases),
                              [&](const GlyphLayoutCase& g) { return std::string(g.name) == name; });
            SCOPED_TRACE(KindName(GetParam()) + " " + c.name + " at " + std::to_string(page));
            Start();
            EnterMode();
            // The whole segment, not only the screen.
            for (uint32_t o = 0; o < 0x10000; ++o) {
                if (Unchained()) {
                    for (int p = 0; p < 4; ++p) machine->vga().plane(p, static_cast<uint16_t>(o)) = kPaper;
                } else {
                    machine->vga().write8(o, kPaper);
                }
            }
            if (Unchained()) {
                machine->write16(probe->Address("UnchainedPageOffset"), page);
            } else {
                machine->write16(probe->Address("Mode13Surface"), page);  // the offset half
            }
            ShortText text = GlyphCaseText(c);
            probe->CallText(Unchained() ? OpDrawTextUnchained : OpDrawText13, std::string(text.chars, text.length),
                            {static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), kFg, kBg});

            const size_t planes = Unchained() ? 4 : 1;
            std::vector<uint8_t> want(planes * 0x10000, kPaper), got(planes * 0x10000);
            std::vector<uint8_t> px = Expected(c, text);
            for (uint32_t i = 0; i < px.size(); ++i) {
                if (px[i] == kPaper) continue;
                if (Unchained()) {
                    want[(i % 4) * 0x10000 + ((page + i / 4) & 0xFFFF)] = px[i];
                } else {
                    want[(page + i) & 0xFFFF] = px[i];
                }
            }
            for (uint32_t o = 0; o < 0x10000; ++o) {
                if (Unchained()) {
                    for (int p = 0; p < 4; ++p)
                        got[p * 0x10000 + o] = machine->vga().plane(p, static_cast<uint16_t>(o));
                } else {
                    got[o] = machine->vga().pixel13(o);
                }
            }
            size_t wrong = 0, first = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i] != want[i] && wrong++ == 0) first = i;
            EXPECT_EQ(wrong, 0u) << "first wrong byte: plane " << first / 0x10000 << " offset " << first % 0x10000;
        }
    }
}

TEST_P(GlyphText, EqualColoursGiveSolidBlocks) {
    EnterMode();
    probe->CallText(Unchained() ? OpDrawTextUnchained : OpDrawText13, "Hi!", {8, 16, 42, 42});
    std::vector<uint8_t> got = Screen();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool inside = y >= 16 && y < 24 && x >= 8 && x < 32;
            ASSERT_EQ(got[y * kWidth + x], inside ? 42 : kPaper) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, GlyphText, ::testing::Values(Kind::Mode13, Kind::Unchained),
                         [](const auto& info) { return KindName(info.param); });

}  // namespace

// The glyph text renderers of mode 13h and unchained VGA, drawing the shared
// table of layout cases in the test PC; every pixel of the screen is checked.
#include <gtest/gtest.h>

#include <string>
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

  std::vector<uint8_t> Expected(const GlyphLayoutCase& c, const ShortText& text) {
    std::vector<uint8_t> px(kWidth * kHeight, kPaper);
    for (int l = 0; l < c.lineCount; ++l) {
      const ExpectedLine& line = c.lines[l];
      int left = Unchained() ? line.leftUnchained : line.left13;
      for (int k = 0; k < line.count; ++k) {
        uint8_t ch = static_cast<uint8_t>(text.chars[line.first + k]);
        for (int r = 0; r < 8; ++r) {
          uint8_t g = RomGlyphRow(*machine, ch, r);
          for (int p = 0; p < 8; ++p) {
            px[(line.top + r) * kWidth + left + 8 * k + p] = (g >> (7 - p)) & 1 ? kFg : kBg;
          }
        }
      }
    }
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
    probe->CallText(Unchained() ? OpDrawTextUnchained : OpDrawText13,
                   std::string(text.chars, text.length),
                   {static_cast<uint32_t>(static_cast<uint16_t>(c.x)),
                    static_cast<uint32_t>(static_cast<uint16_t>(c.y)), kFg, kBg});
    machine->set_video_log(false);
    machine->set_port_log(false);

    std::vector<uint8_t> got = Screen(), want = Expected(c, text);
    int wrong = 0;
    for (int i = 0; i < kWidth * kHeight && wrong < 5; ++i) {
      if (got[i] != want[i]) {
        ++wrong;
        ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is "
                      << int(got[i]) << ", want " << int(want[i]);
      }
    }
    // Opaque cells, each pixel stored once: 64 stores a character drawn.
    size_t drawn = 0;
    for (int l = 0; l < c.lineCount; ++l) drawn += c.lines[l].count;
    EXPECT_EQ(machine->video_stores().size(), 64 * drawn);

    if (Unchained()) {
      // One Map Mask write per pixel pair, the last one selecting plane (x + 3) & 3.
      std::vector<uint32_t> masks;
      for (const testpc::PortAccess& a : PortWrites(*machine, 0x3C4)) masks.push_back(a.value);
      EXPECT_EQ(masks.size(), 32 * drawn);
      if (!masks.empty()) {
        EXPECT_EQ(masks.back(), 0x02u | (1u << ((c.x + 3) & 3)) << 8);
      }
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

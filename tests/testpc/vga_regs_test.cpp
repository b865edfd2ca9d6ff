// VGA sequencer, graphics controller and CRTC: chain-4 and unchained memory
// under the Map Mask, Read Map Select, the cursor registers, and what a
// mode set puts back.
#include "fixture.h"
#include "testpc/image.h"
#include "testpc/vga.h"

using namespace testpc;
using testpc_test::load;

namespace {

uint8_t byte(const testpc_test::Loaded& l, const char* s) { return l.m->read8(l.m->program(l.sym.offset(s))); }

TEST(VgaPlanes, MapMaskStoresAndReadMapLoads) {
    auto l = load("unchained");
    Machine& m = *l.m;
    Vga& vga = m.vga();
    vga.set_map_mask_log(true);
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    EXPECT_EQ(byte(l, "MemMode13"), 0x0E);
    EXPECT_EQ(byte(l, "MemModeAfter"), 0x06);
    EXPECT_EQ(byte(l, "SeqIndex"), 0x04) << "the index register reads back";
    EXPECT_FALSE(vga.chain4());

    // Chain-4 under mask 01h: of the four bytes only pixel 100h landed.
    EXPECT_EQ(vga.plane(0, 0x100), 0x11);
    for (int p = 1; p < 4; p++) EXPECT_EQ(vga.plane(p, 0x100), 0) << p;

    // Unchained: each enabled plane at the same address.
    const uint8_t want[4] = {0xAB, 0x00, 0xAB, 0xCD};
    for (int p = 0; p < 4; p++) EXPECT_EQ(vga.plane(p, 0x10), want[p]) << p;
    EXPECT_EQ(byte(l, "Read1"), 0x00);
    EXPECT_EQ(byte(l, "Read2"), 0xAB);
    EXPECT_EQ(byte(l, "Read3"), 0xCD);
    EXPECT_EQ(vga.graphics(4), 3);

    std::vector<uint8_t> masks;
    for (const auto& w : vga.map_mask_writes()) masks.push_back(w.value);
    EXPECT_EQ(masks, (std::vector<uint8_t>{0x01, 0x0F, 0x05, 0x08}));
    EXPECT_LT(vga.map_mask_writes()[0].instruction, vga.map_mask_writes()[3].instruction);

    // Byte 10h of row 0 holds pixels 64..67; the screenshot reads the planes.
    EXPECT_EQ(vga.unchained_pixel(64, 0), 0xAB);
    EXPECT_EQ(vga.unchained_pixel(65, 0), 0x00);
    EXPECT_EQ(vga.unchained_pixel(67, 0), 0xCD);
    Image img = render_screen(m);
    ASSERT_EQ(img.width, 320);
    const Rgb6& ab = vga.dac()[0xAB];
    EXPECT_EQ(img.pixel(66, 0), uint32_t(dac_to_8bit(ab.r)) << 16 | dac_to_8bit(ab.g) << 8 | dac_to_8bit(ab.b));
    EXPECT_EQ(img.pixel(65, 0), 0u);
    EXPECT_EQ(vga.unchained_pixels()[67], 0xCD);

    // The host's view of A000h follows the same registers.
    EXPECT_EQ(m.read8(0xA0010), 0xCD) << "Read Map Select is 3";
    EXPECT_TRUE(m.unknown_ports().empty());
}

TEST(VgaCrtc, WordWritesSetTheCursorAndModeSetsRestoreRegisters) {
    auto l = load("unchained");
    Machine& m = *l.m;
    Vga& vga = m.vga();
    EXPECT_EQ(vga.crtc(0x09), 0x4F) << "mode 3 at power-on: 16-line characters";
    EXPECT_EQ(vga.memory_mode(), 0x02);
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    EXPECT_EQ(vga.cursor_cell(), 0x1234);
    EXPECT_EQ(vga.crtc(0x0E), 0x12);
    EXPECT_EQ(vga.crtc(0x0F), 0x34);
    EXPECT_EQ(byte(l, "CrtcRead"), 0x12);
    EXPECT_EQ(vga.crtc(0x09), 0x41) << "mode 13h: double scan";
    EXPECT_EQ(vga.crtc(0x11), 0x8E) << "mode 13h: CR0-CR7 protected, as in the standard table";
    EXPECT_EQ(vga.crtc(25), 0xFF) << "there are 25 registers";

    ASSERT_EQ(m.run().reason, StopReason::HostCall);  // after mode 3
    struct Reg {
        uint8_t (Vga::*get)(uint8_t) const;
        uint8_t index, value;
    } regs[] = {{&Vga::sequencer, 2, 0x03}, {&Vga::sequencer, 4, 0x02}, {&Vga::graphics, 4, 0x00},
                {&Vga::graphics, 6, 0x0E},  {&Vga::crtc, 0x0E, 0x00},   {&Vga::crtc, 0x0F, 0x00},
                {&Vga::crtc, 0x0A, 0x0D},   {&Vga::crtc, 0x14, 0x1F}};
    for (const auto& r : regs) EXPECT_EQ((vga.*r.get)(r.index), r.value) << int(r.index);
    EXPECT_EQ(vga.cursor_cell(), 0);
}

}  // namespace

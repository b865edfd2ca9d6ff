// VBE windows moved by interrupt and by far call through WinFuncPtr, and
// what the banked framebuffer shows through them.
#include "vbe_rig.h"

using namespace testpc;
using namespace testpc_test;

namespace {

// 640x480x8 with 4 KiB granularity: positions are 4 KiB steps.
ModeInfo fine_grained() {
    ModeInfo mi = ModeInfo::graphics(640, 480, 8);
    mi.win_granularity = 4;
    return mi;
}

TEST(VbeWindows, MovedByInterruptAndFarCallWithGranularity) {
    Rig r;
    VbeFirmware& v = r.m.vbe();
    v.describe(0x101, fine_grained());
    v.set_start_mode(0x101);
    ASSERT_EQ(r.int10(0x4F01, 0, 0x101).ax, 0x004F);
    r.set_far(r.buf_far(0x0C));  // WinFuncPtr as the program finds it

    // 4F05h set, then get.
    EXPECT_EQ(r.int10(0x4F05, 0x0000, 0, 16).ax, 0x004F);
    EXPECT_EQ(r.int10(0x4F05, 0x0100, 0, 0x9999).dx, 16);
    r.req(StoreWindowByte, 0, 0, 0xA1, 0, 0x0010);
    EXPECT_EQ(v.framebuffer()[16 * 4096 + 0x10], 0xA1);

    // The window function: DX = bank 3 << 4 at 4 KiB granularity.
    Out o = r.req(FarCall16, 0x1111, 0x0000, 0, 48);
    EXPECT_EQ(o.ax, 0x1111) << "nothing comes back in AX";
    r.req(StoreWindowByte, 0, 0, 0xB2, 0, 0xFFFF);
    EXPECT_EQ(v.framebuffer()[3 * 65536 + 0xFFFF], 0xB2);
    EXPECT_EQ(r.req(LoadWindowByte, 0, 0, 0, 0, 0xFFFF).ax & 0xFF, 0xB2) << "read back through the same window";
    EXPECT_EQ(r.req(FarCall16, 0, 0x0100, 0, 0).dx, 48) << "BH=01h through the far call";
    EXPECT_EQ(v.window_position(0), 48);

    const auto& mv = v.window_moves();
    ASSERT_EQ(mv.size(), 2u);
    EXPECT_EQ(mv[0].how, WindowMoveHow::Interrupt);
    EXPECT_EQ(mv[0].position, 16);
    EXPECT_EQ(mv[1].how, WindowMoveHow::FarCall);
    EXPECT_EQ(mv[1].window, 0);
    EXPECT_EQ(mv[1].position, 48);
    EXPECT_EQ(mv[1].cs, r.m.psp_segment()) << "called from the program";
    EXPECT_LT(mv[0].instruction, mv[1].instruction);
    EXPECT_EQ(r.int10(0x4F05, 0x0002, 0, 1).ax, 0x014F) << "there is no window C";
    EXPECT_EQ(v.dropped_accesses(), 0u);
    EXPECT_TRUE(r.m.violations().empty());
}

TEST(VbeWindows, SeparateReadAndWriteWindows) {
    Rig r;
    VbeFirmware& v = r.m.vbe();
    ModeInfo mi = ModeInfo::graphics(640, 480, 8);
    mi.win_a_attributes = 0x03;  // read only
    mi.win_b_attributes = 0x05;  // write only
    mi.win_b_segment = 0xA000;
    v.describe(0x101, mi);
    v.set_start_mode(0x101);
    r.set_far(kRomWindowFunction);
    r.req(FarCall16, 0, 0x0001, 0, 2);  // B to bank 2
    r.req(StoreWindowByte, 0, 0, 0x5A, 0, 0x0100);
    EXPECT_EQ(v.framebuffer()[2 * 65536 + 0x100], 0x5A);
    EXPECT_NE(r.req(LoadWindowByte, 0, 0, 0, 0, 0x0100).ax & 0xFF, 0x5A) << "A still shows bank 0";
    r.int10(0x4F05, 0x0000, 0, 2);
    EXPECT_EQ(r.req(LoadWindowByte, 0, 0, 0, 0, 0x0100).ax & 0xFF, 0x5A);

    // Without a readable window reads float; without a writeable one stores vanish.
    mi.win_a_attributes = 0x01;
    mi.win_b_attributes = 0x00;
    v.describe(0x101, mi);
    uint64_t before = v.dropped_accesses();
    r.req(StoreWindowByte, 0, 0, 0x77, 0, 0x0200);
    EXPECT_EQ(r.req(LoadWindowByte, 0, 0, 0, 0, 0x0200).ax & 0xFF, 0xFF);
    EXPECT_EQ(v.dropped_accesses(), before + 2);
}

TEST(VbeWindows, ThirtyTwoBitFarCallFailsVisibly) {
    Rig r;
    r.m.vbe().set_start_mode(0x101);
    r.set_far(kRomWindowFunction);
    r.m.write16(r.at("Kind"), FarCall32);
    r.m.write16(r.at("ReqBX"), 0);
    r.m.write16(r.at("ReqDX"), 1);
    RunResult res = r.m.run(100000);
    // The 16-bit retf takes the high half of the 32-bit return offset as CS:
    // the CPU runs off into page 0.
    EXPECT_EQ(res.reason, StopReason::Fault);
    EXPECT_NE(res.detail.find(" at 0000:"), std::string::npos) << res.detail;
}

}  // namespace

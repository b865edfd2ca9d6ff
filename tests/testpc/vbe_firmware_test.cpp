// The VBE firmware: info and mode blocks, the mode list wherever it lies,
// forced results and the current mode.
#include "testpc/vga.h"
#include "vbe_rig.h"

using namespace testpc;
using namespace testpc_test;

namespace {

// Drives the firmware from inside a running program: each test builds a Rig, whose constructor
// runs the fixture to its first request, then issues interrupts or far calls and checks the
// returned registers, the bytes in Buffer and the records kept by the machine. The firmware is
// configured through a Scenario or r.m.vbe() before the request meant to see the change. Buffer
// starts out filled with 0xEE, so a byte that still holds this value shows where the firmware
// stopped writing.
TEST(VbeFirmware, DefaultInfoBlockModeListAndModes) {
    Rig r;
    Out o = r.int10(0x4F00);
    EXPECT_EQ(o.ax, 0x004F);
    auto b = r.buffer();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "VESA");
    EXPECT_EQ(r.buf16(0x04), 0x0200);
    EXPECT_EQ(r.buf16(0x12), 64) << "4 MiB in 64 KiB blocks";
    EXPECT_EQ(r.m.vbe().framebuffer().size(), 4u << 20);
    EXPECT_FALSE(r.rom_string(r.buf_far(0x06)).empty());
    EXPECT_FALSE(r.rom_string(r.buf_far(0x16)).empty()) << "VBE 2.0 vendor name";
    EXPECT_EQ(b[511], 0x00) << "512 bytes written";
    EXPECT_EQ(b[512], 0xEE) << "and not one more";

    // The list lies in ROM and ends with FFFFh; every entry is described.
    FarPtr list = r.buf_far(0x0E);
    EXPECT_EQ(list, kRomModeList);
    std::vector<uint16_t> words;
    // The walk has no bound of its own and ends just at FFFFh, so a list without that word would
    // keep this loop reading.
    for (uint32_t a = Linear(list);; a += 2) {
        words.push_back(r.m.read16(a));
        if (words.back() == 0xFFFF) break;
    }
    EXPECT_EQ(words, (std::vector<uint16_t>{0x100, 0x101, 0x103, 0x105, 0x110, 0x111, 0x112, 0x150, 0x151, 0xFFFF}));

    // The pitch is the width times the whole bytes per pixel: 15 bits take two bytes, so 640 * 2 =
    // 1280, and 24 bits take three, so 640 * 3 = 1920.
    struct Mode {
        uint16_t mode, x, y;
        uint8_t bpp;
        uint16_t pitch;
    } modes[] = {{0x150, 320, 200, 8, 320},   {0x101, 640, 480, 8, 640},   {0x110, 640, 480, 15, 1280},
                 {0x111, 640, 480, 16, 1280}, {0x112, 640, 480, 24, 1920}, {0x151, 640, 480, 32, 2560}};
    for (const auto& md : modes) {
        // Refilled for each mode, because the 512-byte info block has already put other bytes over
        // offset 0x100, which must read 0xEE below.
        r.clear_buffer();
        ASSERT_EQ(r.int10(0x4F01, 0, md.mode).ax, 0x004F) << md.mode;
        EXPECT_EQ(r.buf16(0x00) & 1, 1) << "supported";
        EXPECT_EQ(r.buffer()[0x02], 0x07) << "window A readable and writeable";
        EXPECT_EQ(r.buf16(0x04), 64) << "granularity";
        EXPECT_EQ(r.buf16(0x08), 0xA000);
        EXPECT_EQ(r.buf_far(0x0C), kRomWindowFunction);
        EXPECT_EQ(r.buf16(0x10), md.pitch) << md.mode;
        EXPECT_EQ(r.buf16(0x12), md.x);
        EXPECT_EQ(r.buf16(0x14), md.y);
        EXPECT_EQ(r.buffer()[0x19], md.bpp);
        EXPECT_EQ(r.buffer()[0x100], 0xEE) << "256 bytes written";
    }
    // As SeaBIOS's: interrupts off on the way back, then a 16-bit retf.
    EXPECT_EQ(r.m.read8(Linear(kRomWindowFunction) + 2), 0xFA) << "cli";
    EXPECT_EQ(r.m.read8(Linear(kRomWindowFunction) + 3), 0xCB) << "16-bit retf";

    // Text mode at power-on; 4F01h of a mode not described fails.
    EXPECT_EQ(r.int10(0x4F03).bx, 0x0003);
    // Needed after the loop, whose last successful call filled the block; byte 0 can then prove
    // that the failed call wrote nothing.
    r.clear_buffer();
    EXPECT_EQ(r.int10(0x4F01, 0, 0x0013).ax, 0x014F);
    EXPECT_EQ(r.buffer()[0], 0xEE);
    EXPECT_TRUE(r.m.unknown_services().empty());
    EXPECT_TRUE(r.m.violations().empty());
}

TEST(VbeFirmware, OldVersionWritesTheShortBlock) {
    Rig r;
    r.m.vbe().set_version(0x0102);
    ASSERT_EQ(r.int10(0x4F00).ax, 0x004F);
    EXPECT_EQ(r.buf16(0x04), 0x0102);
    // The last byte of the short block is written as zero, so the block is padded to its full
    // length and not just filled up to its last used field.
    EXPECT_EQ(r.buffer()[255], 0x00);
    EXPECT_EQ(r.buffer()[256], 0xEE) << "a VBE 1.x block is 256 bytes";
}

TEST(VbeFirmware, AbsentLeavesEveryCallAsItCame) {
    Rig r;
    r.m.vbe().set_present(false);
    for (uint16_t ax : {0x4F00, 0x4F01, 0x4F03, 0x4F05}) {
        Out o = r.int10(ax, 0x0001, 0x0101, 0x1234);
        EXPECT_EQ(o.ax, ax);
        EXPECT_EQ(o.bx, 0x0001);
        EXPECT_EQ(o.dx, 0x1234);
    }
    EXPECT_EQ(r.buffer(), std::vector<uint8_t>(600, 0xEE));
    // Calls are recorded even while the firmware is absent, one for each of the four functions
    // tried.
    EXPECT_EQ(r.m.vbe().calls().size(), 4u);
    EXPECT_TRUE(r.m.unknown_services().empty()) << "a VGA BIOS without VBE ignores AH=4Fh";
    // Nor does the window function answer.
    r.m.vbe().set_start_mode(0x101);
    r.set_far(kRomWindowFunction);
    r.req(FarCall16, 0, 0x0000, 0, 5);
    EXPECT_TRUE(r.m.vbe().window_moves().empty());
}

TEST(VbeFirmware, ForcedResultsByCallIndex) {
    Rig r;
    VbeFirmware& v = r.m.vbe();
    // The arguments are function, call number and AX. Calls are counted per function from 1, and 0
    // stands for every call of that function, as the two 4F03h calls below show.
    v.force_result(0x01, 2, 0x0100);
    v.force_result(0x03, 0, 0x024F);
    v.force_result(0x00, 1, 0x004F);  // forced success is a normal call
    v.set_undescribed_result(0x034F);

    EXPECT_EQ(r.int10(0x4F00).ax, 0x004F);
    auto b = r.buffer(4);
    EXPECT_EQ(std::string(b.begin(), b.end()), "VESA");
    struct Step {
        uint16_t mode, ax;
        bool filled;
    } steps[] = {{0x101, 0x004F, true}, {0x101, 0x0100, false}, {0x101, 0x004F, true}, {0x0013, 0x034F, false}};
    for (const auto& s : steps) {
        r.clear_buffer();
        EXPECT_EQ(r.int10(0x4F01, 0, s.mode).ax, s.ax);
        // Offset 0x12 holds the low byte of the width: 640 is 0x0280, so a filled block has 0x80
        // there and cannot be mistaken for the 0xEE fill.
        EXPECT_EQ(r.buffer()[0x12] != 0xEE, s.filled) << std::hex << s.ax;
    }
    for (int i = 0; i < 2; i++) {
        Out o = r.int10(0x4F03, 0x7777);
        EXPECT_EQ(o.ax, 0x024F);
        EXPECT_EQ(o.bx, 0x7777) << "a failed call returns no mode";
    }
    const auto& calls = v.calls();
    // One 4F00h, four 4F01h and two 4F03h calls make seven, so calls[2] is the second 4F01h call,
    // the one forced to 0x0100.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[2].function, 0x01);
    EXPECT_EQ(calls[2].index, 2u);
    EXPECT_TRUE(calls[2].forced);
    EXPECT_EQ(calls[2].ax_out, 0x0100);
    EXPECT_EQ(calls[2].cx, 0x101);
    EXPECT_EQ(calls[2].di, r.l.sym.offset("Buffer"));
    EXPECT_EQ(calls[2].es, r.m.psp_segment());
    EXPECT_EQ(v.calls_of(0x01), 4u);
}

TEST(VbeFirmware, CurrentModeFollowsStartModeAndModeSets) {
    struct Case {
        uint16_t start, flags, first;
    } cases[] = {{0x0003, 0, 0x0003}, {0x0003, 0x8000, 0x8003}, {0x0101, 0xC000, 0xC101}, {0x0013, 0, 0x0013}};
    for (const auto& c : cases) {
        // The start mode goes in through the Scenario, since the Rig constructor already runs the
        // program. The first answer is the mode combined with its flags: 0x0101 with 0xC000 gives
        // 0xC101.
        Scenario sc;
        sc.vbe.start_mode = c.start;
        sc.vbe.start_mode_flags = c.flags;
        Rig r(sc);
        EXPECT_EQ(r.int10(0x4F03).bx, c.first) << std::hex << c.start;
        EXPECT_EQ(r.m.vbe().vbe_mode_active(), c.start >= 0x100);
        EXPECT_EQ(r.m.vga().mode(), c.start == 3 ? 3 : 0x13) << "the 256-colour palette is loaded";
        // An ordinary BIOS mode set, not a VBE call, and it is enough to leave the VBE mode.
        r.int10(0x0013);
        EXPECT_EQ(r.int10(0x4F03).bx, 0x0013) << "flags belong to the start mode only";
        EXPECT_FALSE(r.m.vbe().vbe_mode_active());
        r.int10(0x0003);
        EXPECT_EQ(r.int10(0x4F03).bx, 0x0003);
        EXPECT_TRUE(r.m.mode_sets().size() == 2) << "the start mode is no mode set";
    }
}

TEST(VbeModeList, AtAFarAddressUpToAFullSegment) {
    Rig r;
    // 32768 words of two bytes fill exactly 65536 bytes, so the last word lies at offset 0xFFFE.
    std::vector<uint16_t> words(32768);
    for (size_t i = 0; i < words.size(); i++) words[i] = uint16_t(0x4000 + i % 0x1000);  // no FFFFh
    r.m.vbe().set_mode_list_at({0x0000, 0x2000}, words);
    ASSERT_EQ(r.int10(0x4F00).ax, 0x004F);
    EXPECT_EQ(r.buf_far(0x0E), (FarPtr{0x0000, 0x2000}));
    // The program reads it there, first and last word, with no violation.
    EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x2000, 0x0000).ax, 0x4000);
    EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x2000, 0xFFFE).ax, uint16_t(0x4000 + 32767 % 0x1000));
    EXPECT_TRUE(r.m.violations().empty());
    // It is ROM to the program.
    r.m.write16(r.at("Kind"), StoreFarWord);
    r.m.write16(r.at("ReqDX"), 0x2000);
    r.m.write16(r.at("ReqDI"), 0x0010);
    EXPECT_EQ(r.m.run(100000).reason, StopReason::Fault);
    EXPECT_EQ(r.m.read16(0x20010), uint16_t(0x4008));
}

TEST(VbeModeList, WrittenExactlyAsGivenInEachPlace) {
    const std::vector<uint16_t> list = {0x0150, 0x0101};  // no terminator
    {
        Rig r;
        r.m.vbe().set_mode_list(list);
        r.int10(0x4F00);
        FarPtr p = r.buf_far(0x0E);
        EXPECT_EQ(r.m.read16(Linear(p)), 0x0150);
        EXPECT_EQ(r.m.read16(Linear(p) + 2), 0x0101);
        EXPECT_EQ(r.m.read16(Linear(p) + 4), 0x0000) << "what follows is no end marker";
    }
    {
        Rig r;
        r.m.vbe().set_mode_list({0x0150, 0xFFFF}, ModeListPlace::InfoBlock);
        r.int10(0x4F00);
        FarPtr p = r.buf_far(0x0E);
        // The pointer names the caller's own buffer, so the list moves with ES:DI and lasts no
        // longer than the buffer's contents.
        EXPECT_EQ(p, (FarPtr{uint16_t(r.l.sym.offset("Buffer") + 0x22), r.m.psp_segment()}));
        EXPECT_EQ(r.buf16(0x22), 0x0150);
        EXPECT_EQ(r.buf16(0x24), 0xFFFF);
    }
    {
        // Wrapping inside the segment, as a 16-bit index does.
        Rig r;
        // The first word is at 3000:FFFE, linear 0x3FFFE, and the second at 3000:0000, linear
        // 0x30000, not at 0x40000.
        r.m.vbe().set_mode_list_at({0xFFFE, 0x3000}, {0x0111, 0x0112, 0xFFFF});
        EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x3000, 0xFFFE).ax, 0x0111);
        EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x3000, 0x0000).ax, 0x0112);
        EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x3000, 0x0002).ax, 0xFFFF);
        EXPECT_TRUE(r.m.violations().empty());
    }
    Machine m;
    EXPECT_THROW(m.vbe().set_mode_list_at({0x0000, 0x1000}, list), std::invalid_argument) << "the program segment";
    EXPECT_THROW(m.vbe().set_mode_list_at({0x0000, 0xA000}, list), std::invalid_argument) << "video memory";
    // From offset 0x22, 112 words would end at 34 + 224 = 258, two bytes past the first 256 bytes
    // of the block; 111 words would end exactly there.
    EXPECT_THROW(m.vbe().set_mode_list(std::vector<uint16_t>(112), ModeListPlace::InfoBlock), std::invalid_argument);
    EXPECT_EQ(m.vbe().config().mode_list, default_vbe_mode_list()) << "a refused list changes nothing";
    EXPECT_EQ(m.read16(Linear(kRomModeList)), 0x0100);
}

TEST(VbeFirmware, InfoBlockOutsideTheProgramIsAViolation) {
    Rig r;
    // ES:DI at a segment that is not mapped: the firmware store stops the run.
    r.m.write16(r.at("Kind"), Int10);
    r.m.write16(r.at("ReqAX"), 0x4F00);
    // ES is changed in the parked CPU, as the request words have no field for it. The expected
    // address is segment 0x7000 times 16 plus the offset of Buffer.
    r.m.set_reg(Reg::ES, 0x7000);
    RunResult res = r.m.run(100000);
    EXPECT_EQ(res.reason, StopReason::Fault);
    ASSERT_FALSE(r.m.violations().empty());
    EXPECT_EQ(r.m.violations()[0].address, 0x70000u + r.l.sym.offset("Buffer"));
    EXPECT_TRUE(r.m.violations()[0].write);
}

}  // namespace

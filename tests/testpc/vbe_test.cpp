// The VBE firmware: info and mode blocks, the mode list wherever it lies,
// forced results, current mode, windows moved by interrupt and far call,
// the banked framebuffer and its screenshots.
#include <cstring>

#include "fixture.h"
#include "testpc/image.h"
#include "testpc/vbe.h"
#include "testpc/vga.h"

using namespace testpc;
using testpc_test::load;

namespace {

// Runs a small program inside the emulated machine and uses it as a probe: a test writes a request
// into the program's memory, lets it run until it parks again, and reads back registers and buffer
// bytes. The same machine is then inspected from the host side, through its framebuffer, window
// positions, call and move logs and violations. Rig holds the two halves together, and its
// constructor must reach the first park before a request can be served. The screenshot and
// scenario tests need no program and work on a bare Machine or on parsed JSON.
struct Out {
    uint16_t ax, bx, cx, dx;
};

// The requests of the vbe_calls fixture (its Kind word).
enum Kind : uint16_t {
    Int10 = 1,            // int 10h with AX, BX, CX, DX and ES:DI = Buffer
    FarCall16 = 2,        // 16-bit far call to Far with BX, DX
    FarCall32 = 3,        // 32-bit far call to Far32 with BX, DX
    StoreWindowByte = 4,  // low byte of CX to A000:DI
    LoadWindowByte = 5,   // the byte at A000:DI into AL
    LoadFarWord = 6,      // the word at DX:DI into AX
    StoreFarWord = 7,     // CX to DX:DI
};

// The vbe_calls fixture, parked at its first request.
struct Rig {
    // Declared before m, because members are initialised in this order and m is bound to the
    // machine that l holds.
    testpc_test::Loaded l;
    Machine& m;
    explicit Rig(const Scenario& sc = Scenario()) : l(load("vbe_calls", sc)), m(*l.m) {
        EXPECT_EQ(m.run().reason, StopReason::HostCall);
    }
    // Turns a symbol of the fixture into an address that the machine's read and write functions
    // take; an offset alone would miss the program's load position.
    uint32_t at(const char* sym) const { return m.program(l.sym.offset(sym)); }
    // Writes all six request words each time, so an argument left out is 0 and not a leftover of
    // the previous request. It then resumes the program and expects it to park again, so a request
    // meant to fault has to be written by hand instead.
    Out req(Kind kind, uint16_t ax = 0, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t di = 0) {
        m.write16(at("Kind"), kind);
        m.write16(at("ReqAX"), ax);
        m.write16(at("ReqBX"), bx);
        m.write16(at("ReqCX"), cx);
        m.write16(at("ReqDX"), dx);
        m.write16(at("ReqDI"), di);
        RunResult r = m.run(100000);
        EXPECT_EQ(r.reason, StopReason::HostCall) << r.detail;
        // These are the values the program stored after its call, not the live CPU registers,
        // which the program may have used since.
        return {l.word("OutAX"), l.word("OutBX"), l.word("OutCX"), l.word("OutDX")};
    }
    Out int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) { return req(Int10, ax, bx, cx, dx); }
    std::vector<uint8_t> buffer(size_t n = 600) const { return m.read_bytes(at("Buffer"), n); }
    void clear_buffer() {
        // Covers the same 600 bytes that buffer() reads by default, enough to leave 88 marker
        // bytes behind a 512-byte info block.
        std::vector<uint8_t> fill(600, 0xEE);
        m.write_bytes(at("Buffer"), fill.data(), fill.size());
    }
    uint16_t buf16(size_t off) const { return m.read16(at("Buffer") + uint32_t(off)); }
    // Far pointers lie in memory with the offset first and the segment two bytes after it.
    FarPtr buf_far(size_t off) const { return {buf16(off), buf16(off + 2)}; }
    std::string rom_string(FarPtr p) const {
        std::string s;
        // Stops at the first zero byte, so a pointer to a zero gives an empty string; there is no
        // other limit on the length.
        for (uint32_t a = Linear(p); m.read8(a); a++) s += char(m.read8(a));
        return s;
    }
    // Far call through the pointer the firmware gave in a ModeInfoBlock.
    void set_far(FarPtr f) {
        m.write16(at("Far"), f.offset);
        m.write16(at("Far") + 2, f.segment);
        // The 32-bit form has a four-byte offset, its upper half zero here, which puts the segment
        // at +4 instead of +2.
        m.write32(at("Far32"), f.offset);
        m.write16(at("Far32") + 4, f.segment);
    }
};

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
    // Checked as a pair: byte 511 was overwritten with zero, while byte 512 still has the fill.
    EXPECT_EQ(b[511], 0x00) << "512 bytes written";
    EXPECT_EQ(b[512], 0xEE) << "and not one more";

    // The list lies in ROM and ends with FFFFh; every entry is described.
    FarPtr list = r.buf_far(0x0E);
    EXPECT_EQ(list, kRomModeList);
    // Collects the terminator along with the modes, so the comparison below also covers where the
    // list ends.
    std::vector<uint16_t> words;
    for (uint32_t a = Linear(list);; a += 2) {
        words.push_back(r.m.read16(a));
        if (words.back() == 0xFFFF) break;
    }
    EXPECT_EQ(words, (std::vector<uint16_t>{0x100, 0x101, 0x103, 0x105, 0x110, 0x111, 0x112, 0x150, 0x151, 0xFFFF}));

    struct Mode {
        uint16_t mode, x, y;
        uint8_t bpp;
        uint16_t pitch;
    } modes[] = {{0x150, 320, 200, 8, 320},   {0x101, 640, 480, 8, 640},   {0x110, 640, 480, 15, 1280},
                 {0x111, 640, 480, 16, 1280}, {0x112, 640, 480, 24, 1920}, {0x151, 640, 480, 32, 2560}};
    for (const auto& md : modes) {
        // Without a fresh fill, offset 0x100 would still show what the longer info block left
        // there.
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
    EXPECT_EQ(r.m.read8(Linear(kRomWindowFunction) + 2), 0xCB) << "16-bit retf";

    // Text mode at power-on; 4F01h of a mode not described fails.
    EXPECT_EQ(r.int10(0x4F03).bx, 0x0003);
    // Makes byte 0 a marker again, so that an error return which had touched the block would show.
    r.clear_buffer();
    EXPECT_EQ(r.int10(0x4F01, 0, 0x0013).ax, 0x014F);
    EXPECT_EQ(r.buffer()[0], 0xEE);
    EXPECT_TRUE(r.m.unknown_services().empty());
    EXPECT_TRUE(r.m.violations().empty());
}

TEST(VbeFirmware, OldVersionWritesTheShortBlock) {
    Rig r;
    // A version below 2.0 changes both the number reported at offset 4 and the length written,
    // from 512 bytes down to 256.
    r.m.vbe().set_version(0x0102);
    ASSERT_EQ(r.int10(0x4F00).ax, 0x004F);
    EXPECT_EQ(r.buf16(0x04), 0x0102);
    EXPECT_EQ(r.buffer()[255], 0x00);
    EXPECT_EQ(r.buffer()[256], 0xEE) << "a VBE 1.x block is 256 bytes";
}

TEST(VbeFirmware, AbsentLeavesEveryCallAsItCame) {
    Rig r;
    r.m.vbe().set_present(false);
    // Each call carries recognisable register values, which must come back unchanged; AX in
    // particular keeps its function number and gets no status.
    for (uint16_t ax : {0x4F00, 0x4F01, 0x4F03, 0x4F05}) {
        Out o = r.int10(ax, 0x0001, 0x0101, 0x1234);
        EXPECT_EQ(o.ax, ax);
        EXPECT_EQ(o.bx, 0x0001);
        EXPECT_EQ(o.dx, 0x1234);
    }
    EXPECT_EQ(r.buffer(), std::vector<uint8_t>(600, 0xEE));
    EXPECT_EQ(r.m.vbe().calls().size(), 4u);
    EXPECT_TRUE(r.m.unknown_services().empty()) << "a VGA BIOS without VBE ignores AH=4Fh";
    // Nor does the window function answer.
    r.m.vbe().set_start_mode(0x101);
    r.set_far(kRomWindowFunction);
    // The far call must still return, since req() expects the program to park; only the move to
    // position 5 is left out.
    r.req(FarCall16, 0, 0x0000, 0, 5);
    EXPECT_TRUE(r.m.vbe().window_moves().empty());
}

TEST(VbeFirmware, ForcedResultsByCallIndex) {
    Rig r;
    VbeFirmware& v = r.m.vbe();
    // Forces the second 4F01h call alone: numbering starts at 1 for each function and the other
    // functions do not advance it. The call number 0 on the next line covers every 4F03h call.
    v.force_result(0x01, 2, 0x0100);
    v.force_result(0x03, 0, 0x024F);
    v.force_result(0x00, 1, 0x004F);   // forced success is a normal call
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
        // For 640 pixels the width's low byte is 0x80, so any value but the fill means the block
        // was written. A forced failure must leave it alone, even for a described mode.
        EXPECT_EQ(r.buffer()[0x12] != 0xEE, s.filled) << std::hex << s.ax;
    }
    // Repeated to show that the forced result is not used up by the first call.
    for (int i = 0; i < 2; i++) {
        Out o = r.int10(0x4F03, 0x7777);
        EXPECT_EQ(o.ax, 0x024F);
        EXPECT_EQ(o.bx, 0x7777) << "a failed call returns no mode";
    }
    const auto& calls = v.calls();
    ASSERT_EQ(calls.size(), 7u);
    // The log runs across all functions, so position 2 follows the 4F00h call and the first 4F01h
    // call, while index counts within function 01h.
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
        Scenario sc;
        // Set before the Rig is built, since the machine is loaded and run in its constructor.
        sc.vbe.start_mode = c.start;
        sc.vbe.start_mode_flags = c.flags;
        Rig r(sc);
        EXPECT_EQ(r.int10(0x4F03).bx, c.first) << std::hex << c.start;
        EXPECT_EQ(r.m.vbe().vbe_mode_active(), c.start >= 0x100);
        // Of the start modes used here, 0x0101 and 0x0013 both leave the VGA in mode 13h, and text
        // mode stays 3.
        EXPECT_EQ(r.m.vga().mode(), c.start == 3 ? 3 : 0x13) << "the 256-colour palette is loaded";
        r.int10(0x0013);
        EXPECT_EQ(r.int10(0x4F03).bx, 0x0013) << "flags belong to the start mode only";
        EXPECT_FALSE(r.m.vbe().vbe_mode_active());
        r.int10(0x0003);
        EXPECT_EQ(r.int10(0x4F03).bx, 0x0003);
        // Counts the two int 10h sets above, 0013h and 0003h.
        EXPECT_TRUE(r.m.mode_sets().size() == 2) << "the start mode is no mode set";
    }
}

// 640x480x8 with 4 KiB granularity: positions are 4 KiB steps.
ModeInfo fine_grained() {
    ModeInfo mi = ModeInfo::graphics(640, 480, 8);
    // The position unit shrinks but the window does not: one 64 KiB bank is now 64 / 4 = 16
    // positions.
    mi.win_granularity = 4;
    return mi;
}

TEST(VbeWindows, MovedByInterruptAndFarCallWithGranularity) {
    Rig r;
    VbeFirmware& v = r.m.vbe();
    v.describe(0x101, fine_grained());
    v.set_start_mode(0x101);
    ASSERT_EQ(r.int10(0x4F01, 0, 0x101).ax, 0x004F);
    // Must follow the successful 4F01h call, which is what puts the pointer into Buffer.
    r.set_far(r.buf_far(0x0C));   // WinFuncPtr as the program finds it

    // 4F05h set, then get.
    EXPECT_EQ(r.int10(0x4F05, 0x0000, 0, 16).ax, 0x004F);
    // BH=01h asks for the position; the 0x9999 passed in DX must be replaced by the answer.
    EXPECT_EQ(r.int10(0x4F05, 0x0100, 0, 0x9999).dx, 16);
    r.req(StoreWindowByte, 0, 0, 0xA1, 0, 0x0010);
    EXPECT_EQ(v.framebuffer()[16 * 4096 + 0x10], 0xA1);

    // The window function: DX = bank 3 << 4 at 4 KiB granularity.
    Out o = r.req(FarCall16, 0x1111, 0x0000, 0, 48);
    EXPECT_EQ(o.ax, 0x1111) << "nothing comes back in AX";
    // The last byte of the window still reaches the framebuffer, which shows that the finer
    // granularity did not shorten the window.
    r.req(StoreWindowByte, 0, 0, 0xB2, 0, 0xFFFF);
    EXPECT_EQ(v.framebuffer()[3 * 65536 + 0xFFFF], 0xB2);
    EXPECT_EQ(r.req(LoadWindowByte, 0, 0, 0, 0, 0xFFFF).ax & 0xFF, 0xB2) << "read back through the same window";
    EXPECT_EQ(r.req(FarCall16, 0, 0x0100, 0, 0).dx, 48) << "BH=01h through the far call";
    EXPECT_EQ(v.window_position(0), 48);

    const auto& mv = v.window_moves();
    // Only the two sets are recorded; the get by interrupt and the get by far call leave no entry.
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
    // Bit 0 marks the window as present, bit 1 as readable and bit 2 as writeable: 0x03 is 1 + 2
    // and 0x05 is 1 + 4.
    mi.win_a_attributes = 0x03;   // read only
    mi.win_b_attributes = 0x05;   // write only
    // Both windows share one segment, so the kind of access decides which one serves it: loads go
    // through A and stores through B.
    mi.win_b_segment = 0xA000;
    v.describe(0x101, mi);
    v.set_start_mode(0x101);
    r.set_far(kRomWindowFunction);
    // BL=1 picks window B. The store that follows lands at 2 * 65536 + 0x100, while A has not
    // moved.
    r.req(FarCall16, 0, 0x0001, 0, 2);   // B to bank 2
    r.req(StoreWindowByte, 0, 0, 0x5A, 0, 0x0100);
    EXPECT_EQ(v.framebuffer()[2 * 65536 + 0x100], 0x5A);
    EXPECT_NE(r.req(LoadWindowByte, 0, 0, 0, 0, 0x0100).ax & 0xFF, 0x5A) << "A still shows bank 0";
    // Moves A to the same bank, after which the load finds the byte that was stored through B.
    r.int10(0x4F05, 0x0000, 0, 2);
    EXPECT_EQ(r.req(LoadWindowByte, 0, 0, 0, 0, 0x0100).ax & 0xFF, 0x5A);

    // Without a readable window reads float; without a writeable one stores vanish.
    mi.win_a_attributes = 0x01;
    mi.win_b_attributes = 0x00;
    // Describing the active mode again takes effect at once; the start mode need not be set a
    // second time.
    v.describe(0x101, mi);
    uint64_t before = v.dropped_accesses();
    r.req(StoreWindowByte, 0, 0, 0x77, 0, 0x0200);
    EXPECT_EQ(r.req(LoadWindowByte, 0, 0, 0, 0, 0x0200).ax & 0xFF, 0xFF);
    // One store and one load, each counted once.
    EXPECT_EQ(v.dropped_accesses(), before + 2);
}

TEST(VbeWindows, ThirtyTwoBitFarCallFailsVisibly) {
    Rig r;
    r.m.vbe().set_start_mode(0x101);
    r.set_far(kRomWindowFunction);
    // Not sent through req(), which would report the expected fault as a failure.
    r.m.write16(r.at("Kind"), FarCall32);
    r.m.write16(r.at("ReqBX"), 0);
    r.m.write16(r.at("ReqDX"), 1);
    RunResult res = r.m.run(100000);
    // The 16-bit retf takes the high half of the 32-bit return offset as CS:
    // the CPU runs off into page 0.
    EXPECT_EQ(res.reason, StopReason::Fault);
    // A 32-bit far call pushes a four-byte offset and then CS. With a return offset of 0x00001234,
    // the 16-bit return would pop 1234h as IP and 0000h as CS, hence the segment in the message.
    EXPECT_NE(res.detail.find(" at 0000:"), std::string::npos) << res.detail;
}

TEST(VbeModeList, AtAFarAddressUpToAFullSegment) {
    Rig r;
    std::vector<uint16_t> words(32768);
    // The values repeat every 0x1000 words from 0x4000 to 0x4FFF, so a word tells its place within
    // that span: word 8 is 0x4008 and the last one, 32767, is 0x4FFF.
    for (size_t i = 0; i < words.size(); i++) words[i] = uint16_t(0x4000 + i % 0x1000);   // no FFFFh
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
    const std::vector<uint16_t> list = {0x0150, 0x0101};   // no terminator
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
        // Placed in the block, the list starts at offset 0x22, and the pointer's segment is the
        // program's own, taken from the ES:DI of the call.
        r.m.vbe().set_mode_list({0x0150, 0xFFFF}, ModeListPlace::InfoBlock);
        r.int10(0x4F00);
        FarPtr p = r.buf_far(0x0E);
        EXPECT_EQ(p, (FarPtr{uint16_t(r.l.sym.offset("Buffer") + 0x22), r.m.psp_segment()}));
        EXPECT_EQ(r.buf16(0x22), 0x0150);
        EXPECT_EQ(r.buf16(0x24), 0xFFFF);
    }
    {
        // Wrapping inside the segment, as a 16-bit index does.
        Rig r;
        // Three words from offset 0xFFFE occupy FFFEh, 0000h and 0002h of the same segment; none
        // spills over to linear 0x40000.
        r.m.vbe().set_mode_list_at({0xFFFE, 0x3000}, {0x0111, 0x0112, 0xFFFF});
        EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x3000, 0xFFFE).ax, 0x0111);
        EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x3000, 0x0000).ax, 0x0112);
        EXPECT_EQ(r.req(LoadFarWord, 0, 0, 0, 0x3000, 0x0002).ax, 0xFFFF);
        EXPECT_TRUE(r.m.violations().empty());
    }
    Machine m;
    EXPECT_THROW(m.vbe().set_mode_list_at({0x0000, 0x1000}, list), std::invalid_argument) << "the program segment";
    EXPECT_THROW(m.vbe().set_mode_list_at({0x0000, 0xA000}, list), std::invalid_argument) << "video memory";
    // 112 words need 224 bytes, and 0x22 + 224 = 258 exceeds the 256 bytes that end this area; one
    // word fewer would fit exactly.
    EXPECT_THROW(m.vbe().set_mode_list(std::vector<uint16_t>(112), ModeListPlace::InfoBlock), std::invalid_argument);
    EXPECT_EQ(m.vbe().config().mode_list, default_vbe_mode_list()) << "a refused list changes nothing";
    // The ROM copy is checked as well as the configuration, since either could have been changed
    // before the refusal.
    EXPECT_EQ(m.read16(Linear(kRomModeList)), 0x0100);
}

TEST(VbeFirmware, InfoBlockOutsideTheProgramIsAViolation) {
    Rig r;
    // ES:DI at a segment that is not mapped: the firmware store stops the run.
    r.m.write16(r.at("Kind"), Int10);
    r.m.write16(r.at("ReqAX"), 0x4F00);
    // Overrides the segment the parked program would pass, while DI still points at Buffer's
    // offset.
    r.m.set_reg(Reg::ES, 0x7000);
    RunResult res = r.m.run(100000);
    EXPECT_EQ(res.reason, StopReason::Fault);
    ASSERT_FALSE(r.m.violations().empty());
    EXPECT_EQ(r.m.violations()[0].address, 0x70000u + r.l.sym.offset("Buffer"));
    EXPECT_TRUE(r.m.violations()[0].write);
}

// A small mode with padded rows, so BytesPerScanLine matters.
TEST(VbeScreenshot, EveryDepthFromTheFramebuffer) {
    struct Case {
        uint8_t bpp;
        std::vector<uint8_t> bytes;   // pixel (5, 3) as stored
        uint32_t rgb;
    } cases[] = {
        {8, {40}, 0},                              // through the DAC, filled in below
        {15, {0x00, 0x7C}, 0xFF0000},              // 7C00h: red 31
        {15, {0xE0, 0x03}, 0x00FF00},              // 03E0h: green 31
        {16, {0xE0, 0x07}, 0x00FF00},              // 07E0h: green 63
        {16, {0x10, 0x84}, 0x838183},              // 8410h: 16/31, 32/63, 16/31
        {24, {0x11, 0x22, 0x33}, 0x332211},        // blue, green, red
        {32, {0x11, 0x22, 0x33, 0x99}, 0x332211},  // and a fourth byte
    };
    // Taken by reference, because the expected colour of the 8-bit case is filled in during the
    // loop.
    for (auto& c : cases) {
        Machine m;
        ModeInfo mi = ModeInfo::graphics(64, 48, c.bpp);
        // Sixteen spare bytes per row: at 8 bits the pitch is 64 + 16 = 80, so pixel (5, 3) is
        // byte 3 * 80 + 5 = 245. A renderer using the width as pitch would look at byte 197 and
        // find black.
        mi.bytes_per_scan_line = uint16_t(mi.bytes_per_scan_line + 16);
        m.vbe().describe(0x120, mi);
        m.vbe().set_start_mode(0x120);
        // Read after the start mode is set, which loads the 256-colour palette; the expected value
        // then follows from DAC entry 40, widened to 8 bits per channel.
        if (c.bpp == 8) c.rgb = uint32_t(dac_to_8bit(m.vga().dac()[40].r)) << 16 |
                                uint32_t(dac_to_8bit(m.vga().dac()[40].g)) << 8 | dac_to_8bit(m.vga().dac()[40].b);
        // The stored bytes give the pixel size, two for both 15 and 16 bits.
        size_t bpp_bytes = c.bytes.size();
        std::memcpy(&m.vbe().framebuffer()[3 * mi.bytes_per_scan_line + 5 * bpp_bytes], c.bytes.data(), bpp_bytes);
        Image img = render_screen(m);
        ASSERT_EQ(img.width, 64);
        ASSERT_EQ(img.height, 48);
        // Channels are scaled to 0..255 and rounded down: for 8410h, 16 * 255 / 31 gives 131
        // (0x83) and 32 * 255 / 63 gives 129 (0x81).
        EXPECT_EQ(img.pixel(5, 3), c.rgb) << int(c.bpp);
        // The left neighbour stays black, so a pixel read one position off or with the wrong size
        // would show.
        EXPECT_EQ(img.pixel(4, 3), 0u);
        EXPECT_EQ(img.pixel(5, 4), 0u) << "row padding is not a pixel";
        std::string path = ::testing::TempDir() + "testpc_vbe" + std::to_string(c.bpp) + ".png";
        EXPECT_TRUE(m.screenshot(path));
    }
    // Guards the 8-bit case: if entry 40 were black, the pixel would look the same as untouched
    // memory.
    ASSERT_NE(default_vga_palette()[40].r, 0);
}

TEST(VbeScenario, JsonConfiguresTheFirmware) {
    // Numbers may be given as JSON integers or as hex strings: 257 in the mode list and "0x0101"
    // in the mode table name the same mode.
    Scenario s = Scenario::from_json(R"({"vbe": {
        "version": "0x0102", "total_memory": 16,
        "modes": [{"mode": "0x0101", "x": 640, "y": 480, "bpp": 8, "win_granularity": 4,
                   "win_a_attributes": 3, "win_b_attributes": 5, "win_b_segment": "0xA000",
                   "win_func_ptr": {"seg": "0xC000", "off": 16}}],
        "mode_list": [257, 336], "mode_list_at": {"seg": "0x2000", "off": 0},
        "start_mode": "0x0101", "start_mode_flags": "0x4000", "window_b_position": 3,
        "undescribed_result": "0x024F", "forced": [{"function": 1, "call": 2, "ax": 256}]}})");
    const VbeConfig& c = s.vbe;
    EXPECT_EQ(c.version, 0x0102);
    EXPECT_EQ(c.total_memory, 16);
    ASSERT_EQ(c.modes.size(), 1u);
    const ModeInfo& mi = c.modes.at(0x101);
    EXPECT_EQ(mi.win_granularity, 4);
    EXPECT_EQ(mi.win_b_attributes, 5);
    // FarPtr takes the offset first, the reverse of the order in the JSON text.
    EXPECT_EQ(mi.window_function(), (FarPtr{16, 0xC000}));
    EXPECT_EQ(c.mode_list, (std::vector<uint16_t>{0x101, 0x150}));
    // An address given as an object selects the far placement without a separate setting.
    EXPECT_EQ(c.mode_list_place, ModeListPlace::Far);
    EXPECT_EQ(c.start_mode_flags, 0x4000);
    ASSERT_EQ(c.forced.size(), 1u);
    EXPECT_EQ(c.forced[0].call, 2u);

    Machine m(s);
    // The second list word sits at 2000:0002, linear 0x20002, so the list is in memory as soon as
    // the machine is built.
    EXPECT_EQ(m.read16(0x20002), 0x0150);
    // The configured flag 0x4000 is not part of this value, although a 4F03h call reports flags
    // with the start mode.
    EXPECT_EQ(m.vbe().current_mode(), 0x101);
    EXPECT_EQ(m.vbe().window_position(1), 3);
    EXPECT_EQ(m.vbe().framebuffer().size(), 16u * 65536);

    // Modes alone are listed in order with the end marker.
    Scenario t = Scenario::from_json(R"({"vbe": {"present": false,
        "modes": [{"mode": 336, "x": 320, "y": 200, "bpp": 8}, {"mode": 257, "x": 640, "y": 480, "bpp": 8}]}})");
    EXPECT_FALSE(t.vbe.present);
    // The order is that of the JSON array, not numeric: 336 (0x150) stays ahead of 257 (0x101).
    EXPECT_EQ(t.vbe.mode_list, (std::vector<uint16_t>{0x150, 0x101, 0xFFFF}));

    // Among the refused inputs are a misspelt key, a number in place of a boolean, a mode without
    // its depth and a hex string with a bad digit. Parsing itself must throw, before a machine is
    // built, so that a typing slip cannot quietly fall back to a default.
    const char* bad[] = {
        R"({"vbe": {"versoin": 512}})",
        R"({"vbe": {"present": 1}})",
        R"({"vbe": {"modes": [{"mode": 257, "x": 640, "y": 480}]}})",
        R"({"vbe": {"mode_list_at": "ram"}})",
        R"({"vbe": {"start_mode": "0x10G"}})",
        R"({"vbe": {"start_mode_flags": 1}})",
        R"({"vbe": {"forced": [{"function": 2, "ax": 0}]}})",
    };
    for (const char* text : bad) EXPECT_THROW(Scenario::from_json(text), std::runtime_error) << text;
}

}  // namespace

// The memory DOS gives the program (Scenario::program_memory): what the PSP
// and the loader say of it, the next block's header, and the guard past it.
#include "fixture.h"

using namespace testpc;

namespace {

TEST(MemoryBlock, PspTopHeaderPastItAndStackBelowItsEnd) {
    struct Case {
        uint16_t psp;
        uint32_t bytes;
        uint16_t top, sp;
        bool header;
    } cases[] = {
        {0x1000, 0x10000, 0x2000, 0xFFFE, false},  // the default: the whole segment
        {0x2300, 0x6740, 0x2974, 0x673E, true},
        {0x9000, 0x1000, 0x9100, 0x0FFE, true},
        {0x1000, 0x8FFF0, 0x9FFF, 0xFFFE, false},  // up to the last paragraph below A000h
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Scenario sc;
        sc.psp_segment = c.psp;
        sc.program_memory = c.bytes;
        Machine m(sc);
        m.load_com_bytes({0xCD, 0x20});
        EXPECT_EQ(m.read16(m.program(2)), c.top);
        EXPECT_EQ(m.reg(Reg::ESP) & 0xFFFF, c.sp);
        EXPECT_EQ(m.read16(m.program(c.sp)), 0) << "the word a near return pops";
        EXPECT_EQ(m.read8(m.program(c.sp - 1)), 0xE5);
        if (c.header) {
            uint32_t h = m.program(uint16_t(c.bytes));
            EXPECT_EQ(m.read8(h), 'Z');
            EXPECT_EQ(m.read16(h + 1), 0) << "free";
            EXPECT_EQ(m.read16(h + 3), 0xA000 - c.top - 1) << "paragraphs up to A000h";
            EXPECT_EQ(m.read8(h + 16), 0xE5) << "the fill goes on past the header";
        }
    }
}

TEST(MemoryBlock, LoaderRefusesWhatDosWouldNot) {
    struct Case {
        uint16_t psp;
        uint32_t bytes;
        size_t image;
    } cases[] = {
        {0x1000, 0x1000, 0x1000 - 0x100 - 1},  // no room for the return word
        {0x9000, 0x10010, 2},                  // past A0000h
        {0x1000, 0x1008, 2},                   // not whole paragraphs
    };
    for (const Case& c : cases) {
        Scenario sc;
        sc.psp_segment = c.psp;
        sc.program_memory = c.bytes;
        Machine m(sc);
        EXPECT_THROW(m.load_com_bytes(std::vector<uint8_t>(c.image, 0x90)), std::runtime_error) << c.bytes;
    }
    Scenario fits;
    fits.program_memory = 0x1000;
    Machine m(fits);
    EXPECT_NO_THROW(m.load_com_bytes(std::vector<uint8_t>(0x1000 - 0x100 - 2, 0x90)));
}

// Writes that reach past the block are stray; below it, and reads past it, not.
TEST(MemoryBlock, GuardReportsEveryWritePastTheBlock) {
    Scenario sc;
    sc.psp_segment = 0x2300;
    sc.program_memory = 0x1000;
    Machine m(sc);
    m.load_com_bytes({
        0xA3, 0xFC, 0x0F,              // mov [0FFCh], ax: the block's last word
        0xA0, 0x00, 0x10,              // mov al, [1000h]: a read of the header
        0x66, 0xA3, 0xFE, 0x0F,        // mov [0FFEh], eax: half past the end
        0xA2, 0x00, 0x10,              // mov [1000h], al
        0xC6, 0x06, 0xFF, 0xFF, 0x01,  // mov byte [FFFFh], 1: the segment's last byte
        0xBC, 0x02, 0x10,              // mov sp, 1002h
        0x50,                          // push ax: onto the header
        0xCD, 0x20,
    });
    ASSERT_EQ(m.run().reason, StopReason::Exited);
    const std::vector<Violation>& v = m.violations();
    ASSERT_EQ(v.size(), 4u);
    const uint32_t base = m.program(0);
    const std::pair<uint32_t, unsigned> want[] = {{0xFFE, 4}, {0x1000, 1}, {0xFFFF, 1}, {0x1000, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].address, base + want[i].first) << i;
        EXPECT_EQ(v[i].size, want[i].second) << i;
        EXPECT_TRUE(v[i].write);
        EXPECT_FALSE(v[i].unmapped);
        EXPECT_EQ(v[i].cs, m.psp_segment());
    }
    EXPECT_EQ(v[0].ip, 0x106);
}

}  // namespace

// The stray-access guard: page 0 outside the allowed set, memory past the segment.
#include "fixture.h"

using namespace testpc;
using testpc_test::load;

namespace {

// The program stops after each group of accesses, so each can be checked by itself. A stray access
// to mapped memory is recorded and the program goes on; one to unmapped memory ends the run.
TEST(Guard, PageZeroAndPastTheSegment) {
    Scenario sc;
    sc.psp_segment = 0x2300;
    auto l = load("guard", sc);
    Machine& m = *l.m;
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    EXPECT_TRUE(m.violations().empty()) << "tick count read, 1Ch write and head read are allowed";

    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    ASSERT_EQ(m.violations().size(), 1u);
    const Violation& v = m.violations()[0];
    EXPECT_EQ(v.address, 0x20u);
    EXPECT_TRUE(v.write);
    EXPECT_EQ(v.size, 2u);
    EXPECT_FALSE(v.unmapped);
    EXPECT_EQ(v.cs, m.psp_segment());
    EXPECT_EQ(m.read8(m.program(v.ip)), 0x26) << "CS:IP names the storing instruction (ES prefix)";
    EXPECT_EQ(v.instruction, m.now() - 1);

    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    // Violations add up over the stops, so the earlier one is still entry 0.
    ASSERT_EQ(m.violations().size(), 2u);
    EXPECT_EQ(m.violations()[1].address, 0x449u);
    EXPECT_FALSE(m.violations()[1].write);

    // A 32-bit offset runs past the 64 KiB segment: the run stops there.
    RunResult r = m.run();
    EXPECT_EQ(r.reason, StopReason::Fault);
    ASSERT_EQ(m.violations().size(), 3u);
    // Segment 2300h begins at 23000h, which puts the first address past it at 33000h.
    EXPECT_EQ(m.violations()[2].address, m.program(0) + 0x10000);
    EXPECT_TRUE(m.violations()[2].write);
    EXPECT_TRUE(m.violations()[2].unmapped);
    EXPECT_NE(r.detail.find("unmapped"), std::string::npos) << r.detail;
    EXPECT_EQ(m.run().reason, StopReason::Fault);  // stays stopped
}

TEST(Guard, AllowedSetIsConfigurable) {
    Scenario sc;
    // These add a read at 449h and a write at 20h to the default ranges, the two strays of the
    // test above.
    sc.allowed.push_back({0x449, 0x44A, true, false});
    sc.allowed.push_back({0x20, 0x24, false, true});
    auto l = load("guard", sc);
    // Three stops cover the page 0 accesses; a fourth run would go past the segment and fault.
    for (int i = 0; i < 3; i++) ASSERT_EQ(l.m->run().reason, StopReason::HostCall);
    EXPECT_TRUE(l.m->violations().empty());

    Scenario none;
    none.allowed.clear();
    auto strict = load("guard", none);
    ASSERT_EQ(strict.m->run().reason, StopReason::HostCall);
    EXPECT_EQ(strict.m->violations().size(), 3u);  // 46Ch read, 70h write, 41Ah read
}

TEST(Guard, RomIsReadOnly) {
    Machine m;
    // mov ax,F000h; mov es,ax; mov es:[0100h],al
    m.load_com_bytes({0xB8, 0x00, 0xF0, 0x8E, 0xC0, 0x26, 0xA2, 0x00, 0x01, 0xCD, 0x20});
    RunResult r = m.run();
    EXPECT_EQ(r.reason, StopReason::Fault);
    ASSERT_EQ(m.violations().size(), 1u);
    EXPECT_EQ(m.violations()[0].address, 0xF0100u);
    // A store that got through would have left 0 here.
    EXPECT_EQ(m.read8(0xF0100), 0xCF);
}

}  // namespace

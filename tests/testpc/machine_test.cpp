// CPU loop, interrupts, timer, keyboard and loader of the test PC.
#include <set>

#include "fixture.h"

using namespace testpc;
using testpc_test::load;

namespace {

TEST(Loader, PspImageFillAndEntryState) {
    auto l = load("exit_code");
    Machine& m = *l.m;
    uint32_t psp = m.program(0);
    EXPECT_EQ(m.read16(psp), 0x20CD);                        // int 20h
    EXPECT_EQ(m.read16(psp + 2), m.psp_segment() + 0x1000);  // first segment past ours
    EXPECT_EQ(m.read8(psp + 0x80), 0);                       // empty command tail
    EXPECT_EQ(m.read8(psp + 0x81), 0x0D);
    EXPECT_EQ(m.read16(psp + 0xFFFE), 0);  // return address on the stack
    // What DOS leaves behind the image is never zero.
    for (uint32_t o = 0x100 + uint32_t(m.image_size()); o < 0xFFFE; o++)
        ASSERT_NE(m.read8(psp + o), 0) << "offset " << std::hex << o;
    EXPECT_EQ(m.reg(Reg::CS), m.psp_segment());
    EXPECT_EQ(m.reg(Reg::SS), m.psp_segment());
    EXPECT_EQ(m.ip(), 0x100);
    EXPECT_EQ(m.reg(Reg::ESP) & 0xFFFF, 0xFFFEu);
    EXPECT_NE(m.reg(Reg::ESP) >> 16, 0u) << "upper ESP should hold leftovers";
}

TEST(Loader, ExitCodeAndReturnThroughPsp) {
    struct Case {
        const char* com;
        int code;
    } cases[] = {{"exit_code", 42}, {"ret_exit", 0}};
    for (const auto& c : cases) {
        for (uint16_t psp : {uint16_t(0x1000), uint16_t(0x2300)}) {
            Scenario sc;
            sc.psp_segment = psp;
            auto l = load(c.com, sc);
            RunResult r = l.m->run();
            EXPECT_EQ(r.reason, StopReason::Exited) << c.com << " " << r.detail;
            EXPECT_EQ(l.m->exit_code(), c.code) << c.com;
            EXPECT_TRUE(l.m->violations().empty()) << c.com;
            // Running again stays stopped.
            EXPECT_EQ(l.m->run().reason, StopReason::Exited);
        }
    }
}

TEST(Vectors, DefaultsAreDistinctIretsAndTimerStub) {
    Machine m;
    std::set<uint32_t> seen;
    for (int n = 0; n < 256; n++) {
        FarPtr v = m.default_vector(uint8_t(n));
        EXPECT_EQ(m.vector(uint8_t(n)), v) << n;
        EXPECT_TRUE(seen.insert(Linear(v)).second) << "vector " << n << " shares its handler";
        EXPECT_GE(Linear(v), 0xF0000u);
        if (n != 8) EXPECT_EQ(m.read8(Linear(v)), 0xCF) << n;  // iret
    }
}

TEST(Timer, HookedVectorRunsOnEachTickAndIsGivenBack) {
    auto l = load("tick_hook");
    Machine& m = *l.m;
    // Right at tick 1 the CPU enters the ROM timer handler.
    ASSERT_EQ(m.run_to(m.tick_time(1)).reason, StopReason::Limit);
    EXPECT_EQ(m.ticks_delivered(), 1u);
    EXPECT_EQ(m.vector(8), m.default_vector(8));
    EXPECT_EQ((FarPtr{m.ip(), uint16_t(m.reg(Reg::CS))}), m.default_vector(8));
    EXPECT_EQ(l.word("Count"), 0);
    m.run(40);  // the stub counts the tick and enters the program's 1Ch handler
    EXPECT_EQ(l.word("Count"), 1);
    EXPECT_EQ(m.int1c_dispatches(), 1u);
    EXPECT_EQ(m.read32(0x46C), 1u);

    RunResult r = m.run();
    ASSERT_EQ(r.reason, StopReason::HostCall);
    EXPECT_EQ(l.word("Count"), 3);
    EXPECT_EQ(m.ticks_delivered(), 3u);
    EXPECT_GE(m.now(), m.tick_time(3));
    EXPECT_LT(m.now(), m.tick_time(4));
    EXPECT_NE(m.vector(0x1C), m.default_vector(0x1C));
    ASSERT_EQ(m.run().reason, StopReason::Exited);
    EXPECT_EQ(m.vector(0x1C), m.default_vector(0x1C));
    EXPECT_TRUE(m.violations().empty());
}

TEST(Timer, RateOverTenSeconds) {
    Scenario sc;
    sc.seconds = 10;
    auto l = load("idle", sc);
    EXPECT_EQ(l.m->run().reason, StopReason::Timeout);
    // 1193182 / 65536 Hz = 18.2065 ticks a second.
    EXPECT_EQ(l.m->ticks_delivered(), 182u);
    EXPECT_EQ(l.m->read32(0x46C), 182u);
    EXPECT_GT(l.m->idle_instructions(), l.m->instructions() * 9 / 10);  // hlt lets time pass
}

TEST(Timer, TickCountRollsOverAtMidnight) {
    Scenario sc;
    sc.start_time = 86399.9;  // 1573038 ticks; a day has 1800B0h = 1573040
    auto l = load("idle", sc);
    Machine& m = *l.m;
    EXPECT_EQ(m.read32(0x46C), 1573038u);
    m.run_to(m.tick_time(1) + 100);
    EXPECT_EQ(m.read32(0x46C), 1573039u);
    EXPECT_EQ(m.read8(0x470), 0);
    m.run_to(m.tick_time(2) + 100);
    EXPECT_EQ(m.read32(0x46C), 0u);
    EXPECT_EQ(m.read8(0x470), 1);
    m.run_to(m.tick_time(3) + 100);
    EXPECT_EQ(m.read32(0x46C), 1u);
}

TEST(Timer, PhaseAndSeededJitter) {
    Scenario base;
    Scenario phased = base;
    phased.tick_phase = 777;
    Scenario j1 = base, j1b = base, j2 = base;
    j1.tick_jitter = j1b.tick_jitter = j2.tick_jitter = 5000;
    j2.tick_seed = 2;
    Machine a(base), p(phased), x(j1), xb(j1b), y(j2);
    std::set<uint64_t> offsets;
    bool seeds_differ = false;
    for (uint64_t k = 1; k <= 50; k++) {
        EXPECT_EQ(p.tick_time(k), a.tick_time(k) + 777);
        EXPECT_EQ(x.tick_time(k), xb.tick_time(k));
        EXPECT_GE(x.tick_time(k), a.tick_time(k));
        EXPECT_LE(x.tick_time(k), a.tick_time(k) + 5000);
        offsets.insert(x.tick_time(k) - a.tick_time(k));
        seeds_differ |= x.tick_time(k) != y.tick_time(k);
    }
    EXPECT_GT(offsets.size(), 40u);
    EXPECT_TRUE(seeds_differ);
}

TEST(Timer, PendingWhileInterruptsOffThenAfterStiShadow) {
    auto l = load("cli_hold");
    Machine& m = *l.m;
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    EXPECT_GT(m.now(), m.tick_time(2));
    EXPECT_EQ(m.ticks_raised(), 2u);
    EXPECT_EQ(m.ticks_lost(), 1u);  // one request line: the second tick merged
    EXPECT_EQ(m.ticks_delivered(), 0u);
    m.run(1);  // sti
    EXPECT_EQ(m.ticks_delivered(), 0u);
    EXPECT_EQ(m.ip(), l.sym.offset("AfterSti"));
    m.run(1);  // the instruction after sti still runs first
    EXPECT_EQ(m.ticks_delivered(), 1u);
    EXPECT_EQ(m.reg(Reg::CS), 0xF000u);
    EXPECT_FALSE(m.reg(Reg::EFLAGS) & 0x200) << "the handler starts with interrupts off";
    uint32_t sp = m.linear(uint16_t(m.reg(Reg::SS)), uint16_t(m.reg(Reg::ESP)));
    EXPECT_EQ(m.read16(sp), l.sym.offset("AfterSti") + 1);  // returns to the second nop
    EXPECT_EQ(m.read16(sp + 2), m.psp_segment());
    EXPECT_TRUE(m.read16(sp + 4) & 0x200);  // IF was set
    m.run(100);
    EXPECT_EQ(l.word("Count"), 1);
}

// cli, a delay past the first tick, sti, hlt: the pending tick ends the halt
// at once instead of the next one.
TEST(Timer, HaltWithATickPendingTakesItAtOnce) {
    testpc::Scenario s;
    s.cpu_hz = 2000000;
    Machine m(s);
    m.load_com_bytes({0xFA, 0x66, 0xB9, 0xE0, 0x93, 0x04, 0x00,  // cli; mov ecx, 300000
                      0x66, 0x49, 0x75, 0xFC,                    // dec ecx; jnz
                      0xFB, 0xF4, 0xCD, 0xF0});                  // sti; hlt; int F0h
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    // Five ticks fall in the 600000-instruction delay: one request line holds one.
    EXPECT_EQ(m.ticks_raised(), 5u);
    EXPECT_EQ(m.ticks_lost(), 4u);
    EXPECT_EQ(m.ticks_delivered(), 1u);
    EXPECT_LT(m.now(), m.tick_time(6));
}

// Ticks raised at exact instruction counts, with the periodic ones out of
// reach: each is taken at its boundary, one raised while another is in
// service waits for that one's iret, two at once make one request, and one
// raised under cli waits for the sti shadow.
TEST(Timer, RaisedTicksAreTakenAtTheirInstructionCount) {
    Scenario sc;
    sc.tick_phase = 1000000000000ull;
    auto l = load("tick_hook", sc);
    Machine& m = *l.m;
    uint32_t stub = Linear(m.default_vector(8));
    uint32_t stub_iret = stub;
    while (m.read8(stub_iret) != 0xCF) stub_iret++;
    m.watch_execution(stub);
    m.watch_execution(stub_iret);
    m.raise_tick_at(300);
    m.raise_tick_at(301);
    m.raise_tick_at(900);
    m.raise_tick_at(900);
    ASSERT_EQ(m.run().reason, StopReason::HostCall);  // the hook counted three ticks
    const std::vector<uint64_t>& at = m.executions(stub);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], 300u);
    EXPECT_EQ(at[1], m.executions(stub_iret)[0] + 1);
    EXPECT_EQ(at[2], 900u);
    EXPECT_EQ(m.ticks_raised(), 4u);
    EXPECT_EQ(m.ticks_lost(), 1u);
    EXPECT_EQ(l.word("Count"), 3);

    auto c = load("cli_hold", sc);
    c.m->raise_tick_at(1000);
    ASSERT_EQ(c.m->run().reason, StopReason::HostCall);
    EXPECT_EQ(c.m->ticks_raised(), 1u);
    EXPECT_EQ(c.m->ticks_delivered(), 0u);
    c.m->run(2);  // sti and the instruction in its shadow
    EXPECT_EQ(c.m->ticks_delivered(), 1u);
    EXPECT_EQ(c.m->reg(Reg::CS), 0xF000u);
}

TEST(Keyboard, KeyAppearsAtItsTimeAndReadsWait) {
    Scenario sc;
    sc.keys.push_back(named_key("a", 0.25));
    sc.keys.push_back(named_key("space", 1.5));
    auto l = load("keys", sc);
    Machine& m = *l.m;
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    EXPECT_GE(m.now(), m.at_seconds(0.25));
    EXPECT_LT(m.now(), m.at_seconds(0.25) + 20);
    EXPECT_EQ(m.reg(Reg::EAX) & 0xFFFF, 0x1E61u);  // status shows the key...
    EXPECT_NE(m.read16(0x41A), m.read16(0x41C));   // ...and leaves it queued
    EXPECT_EQ(m.read16(0x41E), 0x1E61);

    ASSERT_EQ(m.run().reason, StopReason::HostCall);  // read, then a read that waits
    EXPECT_EQ(l.word("Key1"), 0x1E61);
    EXPECT_EQ(l.word("Key2"), 0x3920);
    EXPECT_GE(m.now(), m.at_seconds(1.5));
    EXPECT_GT(m.idle_instructions(), 0u);
    EXPECT_GE(m.ticks_delivered(), 27u);  // the clock ran on during the wait
    EXPECT_EQ(m.read16(0x41A), m.read16(0x41C));

    ASSERT_EQ(m.run().reason, StopReason::Exited);  // no key will come: 0, no hang
    EXPECT_EQ(l.word("Key3"), 0);
    ASSERT_EQ(m.keys_delivered().size(), 2u);
    EXPECT_FALSE(m.keys_delivered()[0].dropped);
}

TEST(Keyboard, FullBufferDropsAndWraps) {
    auto l = load("idle");
    Machine& m = *l.m;
    for (int i = 0; i < 17; i++) m.schedule_key(0.001, uint8_t(0x10 + i), uint8_t('a' + i));
    m.run_for(0.01);
    ASSERT_EQ(m.keys_delivered().size(), 17u);
    for (int i = 0; i < 17; i++) EXPECT_EQ(m.keys_delivered()[i].dropped, i >= 15) << i;
    EXPECT_EQ(m.read16(0x41A), 0x1E);
    EXPECT_EQ(m.read16(0x41C), 0x3C);
    EXPECT_EQ(m.read16(0x41E + 14 * 2), uint16_t(0x1E << 8 | ('a' + 14)));
    // Emptying the buffer the way FlushKeys does lets a later key in at the wrapped tail.
    m.write8(0x41C, m.read8(0x41A));
    m.write16(0x41A, 0x3C);
    m.write16(0x41C, 0x3C);
    m.schedule_key(0.02, 0x1C, 0x0D);
    m.run_for(0.02);
    EXPECT_EQ(m.read16(0x43C), 0x1C0D);
    EXPECT_EQ(m.read16(0x41C), 0x1E);
}

TEST(Cpu, SlicingDoesNotChangeTheRun) {
    Scenario sc;
    sc.psp_segment = 0x2300;  // CS * 16 not a multiple of 64 KiB: a linear EIP shows
    sc.cpu_hz = 1000000;      // ticks every ~55k instructions
    sc.tick_jitter = 300;
    auto whole = load("compute", sc);
    ASSERT_EQ(whole.m->run().reason, StopReason::HostCall);
    ASSERT_GE(whole.word("Count"), 5);

    auto sliced = load("compute", sc);
    uint64_t step = 1;
    RunResult r;
    do {
        r = sliced.m->run(step);
        step = step % 13 + 1;
        if (sliced.m->now() > 100000) step = 10007;
    } while (r.reason == StopReason::Limit);
    ASSERT_EQ(r.reason, StopReason::HostCall);
    EXPECT_EQ(sliced.m->now(), whole.m->now());
    EXPECT_EQ(sliced.dword("Sum"), whole.dword("Sum"));
    EXPECT_EQ(sliced.word("Count"), whole.word("Count"));
    EXPECT_EQ(sliced.m->read_bytes(sliced.m->program(0), 0x10000), whole.m->read_bytes(whole.m->program(0), 0x10000));
    for (Reg reg : {Reg::EAX, Reg::EBX, Reg::ESI, Reg::EDI, Reg::ESP, Reg::EIP, Reg::EFLAGS})
        EXPECT_EQ(sliced.m->reg(reg), whole.m->reg(reg)) << int(reg);
}

TEST(Cpu, IpIsAnOffsetAfterEveryKindOfStop) {
    Scenario sc;
    sc.psp_segment = 0x2300;
    auto l = load("compute", sc);
    Machine& m = *l.m;
    for (int i = 0; i < 50; i++) {
        m.run(uint64_t(i % 7 + 1));
        ASSERT_EQ(m.reg(Reg::CS), m.psp_segment());
        ASSERT_LT(m.reg(Reg::EIP), 0x10000u);
        ASSERT_GE(m.ip(), 0x100);
    }
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    EXPECT_EQ(m.read16(m.program(uint16_t(m.ip() - 2))), 0xF0CD);  // just after the int
}

TEST(Cpu, RunUntilCondition) {
    auto l = load("tick_hook");
    Machine& m = *l.m;
    uint16_t count = l.sym.offset("Count");
    RunResult r = m.run_until([&](Machine& mm) { return mm.read16(mm.program(count)) == 2; }, 500);
    EXPECT_EQ(r.reason, StopReason::Condition);
    EXPECT_EQ(l.word("Count"), 2);
    EXPECT_LT(m.now(), m.tick_time(2) + 600);
}

TEST(Services, UnknownRecordedOwnHandlerUsedTimeAndText) {
    Scenario sc;
    sc.start_time = 12 * 3600 + 34 * 60 + 56.78;
    auto l = load("services", sc);
    Machine& m = *l.m;
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    ASSERT_EQ(m.unknown_services().size(), 3u);
    EXPECT_EQ(m.unknown_services()[0].vector, 0x10);
    EXPECT_EQ(m.unknown_services()[0].eax >> 8 & 0xFF, 0x0Eu);
    EXPECT_EQ(m.unknown_services()[1].vector, 0x15);
    EXPECT_EQ(m.unknown_services()[2].vector, 0x21);
    EXPECT_EQ(l.word("Own16"), 0xBEEF);       // the program's handler, not the host's
    EXPECT_EQ(l.dword("Time"), 0x384E0C22u);  // 12:34:56.78 (CX=0C22h, DX=384Eh)
    // 45296.78 s after midnight, at 1800B0h ticks a day.
    EXPECT_EQ(l.dword("Ticks"), 824694u);
    EXPECT_EQ(m.dos_output(), "hello");
    ASSERT_EQ(m.run().reason, StopReason::Exited);
    EXPECT_EQ(m.exit_code(), 7);
}

}  // namespace

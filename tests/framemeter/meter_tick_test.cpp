// The meter's tick handler on real ticks of the test PC: the report and its
// click, the chained handler, and a tick nesting inside a slow chained handler;
// single ticks raised at a chosen boundary: what the chained handler finds and
// what the interrupted code gets back.
#include <functional>

#include "framemeter/rate_text.h"
#include "testpc/pit.h"
#include "testpc/readback.h"
#include "tests/framemeter/meter_probe_fixture.h"
#include "tests/support/meter_reports.h"

namespace meter_test {
namespace {

class MeterTicks : public MeterProbe {
protected:
    void SetUp() override {
        StartIn13(TickScenario());
        entry = At("MeterTickEntry");
        machine->watch_execution(entry);
    }

    // MeterFrame in a loop until n more ticks have come; the calls made.
    uint32_t FramesFor(uint32_t ticks) { return probe->Result(OpWaitTicks, {ticks, 1}); }
    size_t Entries() const { return machine->executions(entry).size(); }

    uint32_t entry = 0;
};

TEST_F(MeterTicks, ReportsOnThe56thTickTheFramesCountedThenClicksForFourTicks) {
    const uint32_t chained = Linear(machine->default_vector(0x1C));
    machine->watch_execution(chained);
    MeterStart(0, 0, false);

    uint32_t frames = FramesFor(55);
    ASSERT_EQ(Entries(), 55u);
    EXPECT_EQ(S32("TickCount"), 55);
    EXPECT_EQ(S32("FrameCount"), static_cast<int32_t>(frames));
    EXPECT_EQ(MeterText(), kPlaceholder);
    EXPECT_TRUE(machine->tone_events().empty());

    frames += FramesFor(1);
    ASSERT_EQ(Entries(), 56u);
    // Frames counted after the report, in the same loop, are in FrameCount.
    const uint32_t reported = frames - static_cast<uint32_t>(S32("FrameCount"));
    EXPECT_GT(reported, 1000u);
    EXPECT_EQ(MeterText(), ExpectedRateText(reported));
    EXPECT_EQ(U64("LastRate"), static_cast<uint64_t>(reported) * TimerClockHz);
    EXPECT_EQ(S32("TickCount"), 0);
    EXPECT_EQ(U8("ClickRunning"), 1);
    EXPECT_EQ(S32("ClickTicks"), 0);
    probe->Call(OpMeterFrame);
    EXPECT_EQ(testpc::read_glyph_text(*machine, 0, 0, 14, kBrightest, kDarkest), ExpectedRateText(reported));

    FramesFor(3);
    EXPECT_EQ(U8("ClickRunning"), 1);
    EXPECT_EQ(S32("ClickTicks"), 3);
    EXPECT_TRUE(machine->pit().speaker_on());
    FramesFor(1);
    EXPECT_EQ(U8("ClickRunning"), 0);
    EXPECT_FALSE(machine->pit().speaker_on());
    EXPECT_EQ(S32("TickCount"), 4);

    const std::vector<uint64_t>& at = machine->executions(entry);
    ASSERT_EQ(at.size(), 60u);
    // The gate opens before the divisor is written: the tone is the last "on".
    std::vector<testpc::ToneEvent> tones = machine->tone_events();
    ASSERT_GE(tones.size(), 2u);
    for (size_t i = 0; i + 1 < tones.size(); ++i) EXPECT_GT(tones[i].instruction, at[55]);
    const testpc::ToneEvent& on = tones[tones.size() - 2];
    const testpc::ToneEvent& off = tones.back();
    EXPECT_TRUE(on.on);
    EXPECT_EQ(on.divisor, 17045);
    EXPECT_LT(on.instruction, at[56]);
    EXPECT_FALSE(off.on);
    EXPECT_GT(off.instruction, at[59]);

    // Every tick passed on to the handler from before, after the meter's body.
    std::vector<uint64_t> passed;
    for (uint64_t t : machine->executions(chained))
        if (t > at[0]) passed.push_back(t);
    ASSERT_EQ(passed.size(), at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_GT(passed[i], at[i]);
        if (i + 1 < at.size()) EXPECT_LT(passed[i], at[i + 1]);
    }
}

// As inside a DOS or BIOS call: the tick finds other segments, a stack that is
// not the program's, the upper half of ESP in use and DF set.
TEST_F(MeterTicks, TicksOnAForeignStackLeaveEveryRegisterAsTheyFoundIt) {
    MeterStart(0, 0, false);
    auto r = probe->Call(OpForeignSpin, {58});
    EXPECT_EQ(r[0], 0u) << "damage bits " << std::hex << r[0];
    EXPECT_NE(r[1], machine->psp_segment());
    EXPECT_EQ(Entries(), 58u);
    // Through a report of no frames and into its click.
    EXPECT_EQ(S32("TickCount"), 2);
    EXPECT_EQ(MeterText(), "      0.00 fps");
    EXPECT_EQ(U8("ClickRunning"), 1);
}

// The previous handler lets the next tick in and waits for it, so every other
// tick enters the meter while the one before is still inside its chained call,
// on the meter's own stack.
TEST_F(MeterTicks, ATickNestedInTheChainedHandlerKeepsTheStateAndTheStack) {
    probe->Call(OpInstallSlowHandler);
    const testpc::FarPtr slow = machine->vector(0x1C);
    MeterStart(0, 0, false);
    ASSERT_EQ(Far("SavedTickVector"), slow);
    const uint32_t stack_top = U32("MeterStackTop");

    uint32_t frames = FramesFor(30);
    ASSERT_EQ(Entries(), 30u);
    EXPECT_EQ(U32("ChainedEntries"), 30u);
    EXPECT_EQ(U32("NestedEntries"), 15u);
    EXPECT_EQ(S32("TickCount"), 30);
    EXPECT_EQ(S32("FrameCount"), static_cast<int32_t>(frames));
    EXPECT_EQ(U32("MeterStackTop"), stack_top);

    // On through a report and its click.
    frames += FramesFor(30);
    ASSERT_EQ(Entries(), 60u);
    EXPECT_EQ(U32("ChainedEntries"), 60u);
    EXPECT_EQ(U32("NestedEntries"), 30u);
    EXPECT_EQ(S32("TickCount"), 4);
    EXPECT_EQ(MeterText(), ExpectedRateText(frames - static_cast<uint32_t>(S32("FrameCount"))));
    EXPECT_EQ(U8("ClickRunning"), 0);
    EXPECT_FALSE(machine->pit().speaker_on());
    EXPECT_EQ(U32("MeterStackTop"), stack_top);

    // The probe still serves requests, and removal gives back the slow handler.
    probe->Call(OpMeterStop);
    EXPECT_EQ(machine->vector(0x1C), slow);
}

using testpc::Reg;

// What a test looks at along one tick.
struct TickWatch {
    std::function<void()> before;          // at the boundary, before the tick is raised
    std::function<void()> meter_entered;   // MeterTickEntry about to begin
    std::function<void()> chain_entered;   // the chained handler about to begin
    std::function<void()> meter_returned;  // back in its caller, the BIOS's tick handler
    std::function<void()> back;            // back at the boundary
};

// One raised tick at a time, the meter installed over the ROM's own 1Ch
// handler, with its state set beforehand to make that tick of a given kind.
class OneTick : public MeterProbe {
protected:
    void SetUp() override {
        StartIn13(RaisedTicksOnly());
        MeterStart(0, 0, false);
        probe->Call(OpMeterFrame);  // the placeholder drawn: nothing stale
        chained = Linear(machine->default_vector(0x1C));
    }

    // Waits in the probe's spin for one tick, raised at a boundary there, and
    // runs it through one instruction at a time until the CPU is back there.
    void TickInsideTheSpin(const TickWatch& w) {
        auto call = [](const std::function<void()>& f) {
            if (f) f();
        };
        probe->Post(OpWaitTicks, {1, 0});
        ASSERT_EQ(machine->run(200).reason, testpc::StopReason::Limit);
        call(w.before);
        const testpc::FarPtr at = Position();
        const uint32_t sp = machine->reg(Reg::ESP);
        machine->raise_tick_at(machine->instructions());
        bool entered = false, chain_seen = false, returned = false;
        testpc::FarPtr caller{};
        uint32_t caller_sp = 0;
        for (int step = 0;; ++step) {
            ASSERT_LT(step, 5000) << "the tick did not return";
            testpc::RunResult r = machine->run(1);
            ASSERT_EQ(r.reason, testpc::StopReason::Limit) << r.detail;
            const testpc::FarPtr here = Position();
            if (Linear(here) == entry() && !entered) {
                entered = true;
                // The interrupt frame: IP, CS, FLAGS of the caller.
                uint32_t frame = Machine::linear(static_cast<uint16_t>(machine->reg(Reg::SS)),
                                                 static_cast<uint16_t>(machine->reg(Reg::ESP)));
                caller = testpc::FarPtr{machine->read16(frame), machine->read16(frame + 2)};
                caller_sp = machine->reg(Reg::ESP) + 6;
                call(w.meter_entered);
            }
            if (Linear(here) == chained && !chain_seen) {
                chain_seen = true;
                call(w.chain_entered);
            }
            if (entered && !returned && here == caller && machine->reg(Reg::ESP) == caller_sp) {
                returned = true;
                call(w.meter_returned);
            }
            if (machine->ticks_delivered() == 1 && here == at && machine->reg(Reg::ESP) == sp) break;
        }
        EXPECT_TRUE(entered && chain_seen && returned) << "the tick did not go through the meter and on";
        call(w.back);
        probe->Finish();
    }

    uint32_t entry() const { return At("MeterTickEntry"); }

    void SetKind(int32_t ticks, int32_t frames, bool click, int32_t click_ticks) {
        machine->write32(At("TickCount"), static_cast<uint32_t>(ticks));
        machine->write32(At("FrameCount"), static_cast<uint32_t>(frames));
        machine->write8(At("ClickRunning"), click);
        machine->write32(At("ClickTicks"), static_cast<uint32_t>(click_ticks));
        if (click) probe->Call(OpSpeakerTone, {70});
    }

    uint32_t chained = 0;
};

// The meter's state when a tick arrives, and what the chained handler must
// find: this tick's click step and report step already made.
struct TickKind {
    const char* name;
    int32_t ticks, frames, click_ticks;  // before the tick
    bool click;
    // at the chained handler
    int32_t ticks_after, frames_after, click_ticks_after;
    bool click_after, stale_after;
    std::string text_after;
};

const TickKind kTickKinds[] = {
    {"ordinary", 7, 40, 0, false, 8, 40, 0, false, false, kPlaceholder},
    {"click sounding", 7, 40, 1, true, 8, 40, 2, true, false, kPlaceholder},
    {"click ends", 7, 40, 3, true, 8, 40, 3, false, false, kPlaceholder},
    {"report", 55, 3000, 0, false, 0, 0, 0, true, true, "    975.35 fps"},
    // The click step comes first: the old click ends, then the report's begins.
    {"report as a click ends", 55, 3000, 3, true, 0, 0, 0, true, true, "    975.35 fps"},
};

TEST_F(OneTick, TheChainedHandlerFindsThisTicksClickAndReportStepsMade) {
    for (const TickKind& k : kTickKinds) {
        SCOPED_TRACE(k.name);
        SetUp();
        SetKind(k.ticks, k.frames, k.click, k.click_ticks);
        machine->clear_port_log();
        machine->set_port_log(true);
        TickWatch w;
        w.chain_entered = [&] {
            EXPECT_EQ(S32("TickCount"), k.ticks_after);
            EXPECT_EQ(S32("FrameCount"), k.frames_after);
            EXPECT_EQ(U8("ClickRunning"), k.click_after);
            EXPECT_EQ(S32("ClickTicks"), k.click_ticks_after);
            EXPECT_EQ(U8("MeterStale"), k.stale_after);
            EXPECT_EQ(MeterText(), k.text_after);
            EXPECT_EQ(machine->pit().speaker_on(), k.click_after);
            if (k.stale_after) EXPECT_EQ(machine->pit().divisor(2), 17045);
            machine->clear_port_log();
        };
        // Nothing of the meter's reaches the speaker after the chained call.
        w.back = [&] { EXPECT_TRUE(PortWrites(*machine, 0x61).empty()); };
        TickInsideTheSpin(w);
    }
}

// Every register and flag comes back, the upper halves and DF included: to
// the BIOS's tick handler, what the meter found at its entry, and to the
// interrupted code, what it had. For each kind of tick, with the arithmetic
// flags and DF all set and all clear.
TEST_F(OneTick, EveryRegisterAndFlagIsGivenBack) {
    const Reg regs[] = {Reg::EAX, Reg::EBX, Reg::ECX, Reg::EDX, Reg::ESI, Reg::EDI, Reg::EBP,
                        Reg::ESP, Reg::DS,  Reg::ES,  Reg::FS,  Reg::GS,  Reg::SS,  Reg::EFLAGS};
    const char* names[] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP",
                           "ESP", "DS",  "ES",  "FS",  "GS",  "SS",  "FLAGS"};
    const uint32_t flag_mask = 0x0CD5 | testpc::kFlagIF;  // CF PF AF ZF SF IF DF OF
    auto snapshot = [&] {
        std::vector<uint32_t> v;
        for (Reg r : regs) v.push_back(machine->reg(r));
        return v;
    };
    auto expect_same = [&](const std::vector<uint32_t>& want, const char* who) {
        for (size_t i = 0; i < std::size(regs); ++i) {
            uint32_t got = machine->reg(regs[i]);
            uint32_t mask = regs[i] == Reg::EFLAGS ? flag_mask : 0xFFFFFFFFu;
            EXPECT_EQ(got & mask, want[i] & mask) << names[i] << " given back to " << who;
        }
    };
    for (uint32_t flags : {0x0ED7u, 0x0202u}) {
        for (const TickKind& k : kTickKinds) {
            SCOPED_TRACE(std::string(k.name) + (flags == 0x0202u ? ", flags clear" : ", flags set"));
            SetUp();
            SetKind(k.ticks, k.frames, k.click, k.click_ticks);
            std::vector<uint32_t> own, pattern, found;
            TickWatch w;
            // Patterns in place of the spin's own registers, put back after the tick.
            w.before = [&] {
                own = snapshot();
                for (size_t i = 0; i < std::size(regs); ++i) {
                    uint32_t p = 0x11111111u * static_cast<uint32_t>(i + 1);
                    if (regs[i] == Reg::ESP) p = 0xA5A50000u | (own[i] & 0xFFFF);  // same stack, upper half in use
                    if (regs[i] >= Reg::DS) p &= 0xFFFF;
                    if (regs[i] == Reg::SS) p = own[i];
                    if (regs[i] == Reg::EFLAGS) p = flags;
                    machine->set_reg(regs[i], p);
                }
                pattern = snapshot();
            };
            w.meter_entered = [&] {
                found = snapshot();
                found[7] += 6;  // ESP: the return takes the interrupt frame off the stack
            };
            w.meter_returned = [&] { expect_same(found, "the BIOS"); };
            w.back = [&] {
                expect_same(pattern, "the interrupted code");
                for (size_t i = 0; i < std::size(regs); ++i) machine->set_reg(regs[i], own[i]);
            };
            TickInsideTheSpin(w);
        }
    }
}

}  // namespace
}  // namespace meter_test

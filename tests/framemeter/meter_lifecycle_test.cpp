// Installing, reinstalling and removing the meter, and when MeterFrame draws.
#include "testpc/pit.h"
#include "testpc/readback.h"
#include "tests/framemeter/meter_probe_fixture.h"
#include "tests/support/stepping.h"

namespace meter_test {
namespace {

class MeterLifecycle : public MeterProbe {
protected:
    // Video stores made by `frames` calls of MeterFrame.
    size_t StoresOfFrames(int frames) {
        machine->clear_video_log();
        machine->set_video_log(true);
        for (int i = 0; i < frames; ++i) probe->Call(OpMeterFrame);
        machine->set_video_log(false);
        return machine->video_stores().size();
    }
};

TEST_F(MeterLifecycle, NotInstalledFrameOnlyCountsAndStopDoesNothing) {
    StartIn13();
    machine->set_video_log(true);
    probe->Call(OpMeterFrame);
    EXPECT_TRUE(machine->video_stores().empty());
    EXPECT_EQ(S32("FrameCount"), 1);

    LogPorts();
    dos_calls.clear();
    probe->Call(OpMeterStop);
    EXPECT_TRUE(dos_calls.empty());
    EXPECT_TRUE(machine->port_log().empty());
    EXPECT_EQ(machine->vector(0x1C), machine->default_vector(0x1C));
    EXPECT_TRUE(machine->tone_events().empty());
}

TEST_F(MeterLifecycle, FrameDrawsOnlyWhenStaleUnlessAlways) {
    struct Case {
        bool always;
        size_t draws;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 3}}) {
        SCOPED_TRACE(c.always ? "always" : "when stale");
        StartIn13();
        MeterStart(8, 24, c.always);
        EXPECT_EQ(StoresOfFrames(3), c.draws * kStoresPerDraw);
        EXPECT_EQ(S32("FrameCount"), 3);
        EXPECT_EQ(U8("MeterStale"), 0);
        EXPECT_EQ(testpc::read_glyph_text(*machine, 8, 24, 14, kBrightest, kDarkest), kPlaceholder);
    }
}

TEST_F(MeterLifecycle, SecondStartResetsAndRepicksButHooksNothing) {
    StartIn13(TickScenario());
    // Some handler other than the default, so that what is saved can be told apart.
    const testpc::FarPtr previous = machine->default_vector(0x60);
    probe->Call(OpWriteVector, {0x1C, previous.offset, previous.segment});
    MeterStart(8, 24, false);
    ASSERT_EQ(Far("SavedTickVector"), previous);
    ASSERT_EQ(machine->vector(0x1C), Entry());

    // Past a report and its click, then frames that leave nothing stale.
    probe->Call(OpMeterFrames, {3});
    probe->Call(OpWaitTicks, {61});
    probe->Call(OpMeterFrames, {5});
    ASSERT_NE(MeterText(), kPlaceholder);
    ASSERT_EQ(U8("ClickRunning"), 0);
    ASSERT_EQ(S32("TickCount"), 5);
    ASSERT_EQ(S32("FrameCount"), 5);
    ASSERT_EQ(U8("MeterStale"), 0);

    SetPalette(200, 100);
    dos_calls.clear();
    MeterStart(80, 40, true);
    EXPECT_EQ(std::count(dos_calls.begin(), dos_calls.end(), kDosSetVector), 0);
    EXPECT_EQ(machine->vector(0x1C), Entry());
    EXPECT_EQ(Far("SavedTickVector"), previous);
    EXPECT_EQ(MeterText(), kPlaceholder);
    // symbol | bytes | value after the second start
    const struct {
        const char* symbol;
        unsigned bytes;
        int32_t value;
    } fields[] = {
        {"MeterForeground", 1, 200}, {"MeterBackground", 1, 100}, {"MeterX", 2, 80},    {"MeterY", 2, 40},
        {"MeterAlways", 1, 1},       {"MeterStale", 1, 1},        {"FrameCount", 4, 0}, {"TickCount", 4, 0},
        {"TicksPerReport", 1, 55},   {"ClickRunning", 1, 0},      {"ClickTicks", 4, 0}, {"ClickLength", 1, 3},
        {"ClickFrequency", 2, 70},
    };
    for (const auto& f : fields) EXPECT_EQ(Field(f.symbol, f.bytes), f.value) << f.symbol;

    probe->Call(OpMeterFrame);
    EXPECT_EQ(testpc::read_glyph_text(*machine, 80, 40, 14, 200, 100), kPlaceholder);
    // Removal gives back the handler from before the first start.
    probe->Call(OpMeterStop);
    EXPECT_EQ(machine->vector(0x1C), previous);
}

// A second start while a click sounds must not leave the speaker on: with
// ClickRunning cleared neither the tick nor MeterStop would stop it.
TEST_F(MeterLifecycle, SecondStartDuringAClickSilencesIt) {
    StartIn13(TickScenario());
    MeterStart(0, 0, false);
    probe->Call(OpWaitTicks, {57});
    ASSERT_EQ(U8("ClickRunning"), 1);
    ASSERT_TRUE(machine->pit().speaker_on());
    MeterStart(0, 0, false);
    EXPECT_FALSE(machine->pit().speaker_on());
    EXPECT_EQ(U8("ClickRunning"), 0);
    probe->Call(OpWaitTicks, {5});
    EXPECT_FALSE(machine->pit().speaker_on());
    probe->Call(OpMeterStop);
    EXPECT_FALSE(machine->pit().speaker_on());
}

// Ticks after MeterStart: the report is the 56th, its click ends on the 60th.
TEST_F(MeterLifecycle, StopSilencesTheClickOnlyWhileItSounds) {
    struct Case {
        uint32_t ticks;
        bool sounding;
    };
    for (const Case& c : {Case{56, true}, Case{59, true}, Case{60, false}}) {
        SCOPED_TRACE(std::to_string(c.ticks) + " ticks");
        StartIn13(TickScenario());
        MeterStart(0, 0, false);
        probe->Call(OpWaitTicks, {c.ticks});
        ASSERT_EQ(U8("ClickRunning"), c.sounding);
        ASSERT_EQ(machine->pit().speaker_on(), c.sounding);
        const int32_t ticks = S32("TickCount"), click = S32("ClickTicks");

        LogPorts();
        dos_calls.clear();
        probe->Call(OpMeterStop);
        EXPECT_EQ(PortWrites(*machine, 0x61).size(), c.sounding ? 1u : 0u);
        EXPECT_FALSE(machine->pit().speaker_on());
        EXPECT_EQ(machine->vector(0x1C), machine->default_vector(0x1C));
        EXPECT_EQ(std::count(dos_calls.begin(), dos_calls.end(), kDosSetVector), 1);
        // The state keeps its last values, the saved vector included.
        EXPECT_EQ(Far("SavedTickVector"), machine->default_vector(0x1C));
        EXPECT_EQ(U8("ClickRunning"), c.sounding);
        EXPECT_EQ(S32("TickCount"), ticks);
        EXPECT_EQ(S32("ClickTicks"), click);

        // Unhooked: further ticks reach the meter no more.
        probe->Call(OpWaitTicks, {2});
        EXPECT_EQ(S32("TickCount"), ticks);
    }
}

// Neither installation nor removal shuts interrupts out: they are enabled at
// every boundary from the request to the next, returns included. The stop
// silences a click, so that its speaker step is stepped through as well.
TEST_F(MeterLifecycle, StartAndStopLeaveInterruptsEnabledThroughout) {
    StartIn13(RaisedTicksOnly());
    probe->Post(OpMeterStart, {0, 0, 0});
    ExpectInterruptsEnabledThroughout(StepToHostCall(*machine, 100000));
    ASSERT_EQ(machine->vector(0x1C), Entry());

    probe->Call(OpSpeakerTone, {70});
    machine->write8(At("ClickRunning"), 1);
    probe->Post(OpMeterStop);
    ExpectInterruptsEnabledThroughout(StepToHostCall(*machine, 1000));
    EXPECT_EQ(machine->vector(0x1C), machine->default_vector(0x1C));
    EXPECT_FALSE(machine->pit().speaker_on());
}

}  // namespace
}  // namespace meter_test

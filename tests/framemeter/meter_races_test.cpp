// Ticks placed on purpose where the main line and the handler meet: at every
// instruction boundary of a first MeterStart, and inside MeterFrame's draw.
#include "testpc/readback.h"
#include "tests/framemeter/meter_probe_fixture.h"
#include "tests/support/meter_reports.h"

namespace meter_test {
namespace {

using testpc::Reg;

class MeterRaces : public MeterProbe {
protected:
    void SetUp() override {
        StartIn13(RaisedTicksOnly());
        entry = At("MeterTickEntry");
    }

    uint32_t entry = 0;
};

// The first installation, from the request to the probe's next one. At each
// boundary a tick is raised and run through before the next instruction: one
// taken before the hook must not reach the meter, and every one after it must
// find the whole state set, the saved vector included.
TEST_F(MeterRaces, ATickAtEveryBoundaryOfAFirstStartFindsTheStateWhole) {
    // A previous handler of our own choosing, so that a chain through a nil or
    // stale saved vector shows.
    const testpc::FarPtr previous = machine->default_vector(0x60);
    probe->Call(OpWriteVector, {0x1C, previous.offset, previous.segment});
    machine->watch_execution(Linear(previous));
    // symbol | bytes | working value (TickCount: the meter ticks before this one)
    const struct {
        const char* symbol;
        unsigned bytes;
        int32_t value;
    } fields[] = {
        {"MeterVesa", 1, 0},
        {"MeterUnchained", 1, 0},
        {"MeterForeground", 1, kBrightest},
        {"MeterX", 2, 8},
        {"MeterBackground", 1, kDarkest},
        {"MeterY", 2, 24},
        {"MeterAlways", 1, 0},
        {"MeterStale", 1, 1},
        {"FrameCount", 4, 0},
        {"TicksPerReport", 1, 55},
        {"ClickRunning", 1, 0},
        {"ClickTicks", 4, 0},
        {"ClickLength", 1, 3},
        {"ClickFrequency", 2, 70},
    };
    auto expect_whole = [&](int32_t ticks) {
        for (const auto& f : fields) EXPECT_EQ(Field(f.symbol, f.bytes), f.value) << f.symbol;
        EXPECT_EQ(S32("TickCount"), ticks);
        EXPECT_EQ(MeterText(), kPlaceholder);
        EXPECT_EQ(Far("SavedTickVector"), previous);
    };

    probe->Post(OpMeterStart, {8, 24, 0});
    uint32_t boundaries = 0, meter_ticks = 0;
    for (bool done = false; !done; ++boundaries) {
        const testpc::FarPtr at = Position();
        const uint32_t sp = machine->reg(Reg::ESP);
        const bool hooked = machine->vector(0x1C) == Entry();
        const uint64_t delivered = machine->ticks_delivered();
        machine->raise_tick_at(machine->instructions());
        bool entered = false;
        for (int step = 0;; ++step) {
            ASSERT_EQ(machine->run(1).reason, testpc::StopReason::Limit) << "boundary " << boundaries;
            ASSERT_EQ(machine->ticks_delivered(), delivered + 1) << "tick not taken at boundary " << boundaries;
            if (Linear(Position()) == entry) {
                SCOPED_TRACE("meter tick at boundary " + std::to_string(boundaries));
                ASSERT_TRUE(hooked) << "the meter ran before its vector was written";
                expect_whole(static_cast<int32_t>(meter_ticks));
                if (HasFailure()) return;
                entered = true;
            }
            if (Position() == at && machine->reg(Reg::ESP) == sp) break;
            ASSERT_LT(step, 5000) << "the tick at boundary " << boundaries << " did not return";
        }
        EXPECT_EQ(entered, hooked) << "boundary " << boundaries;
        if (entered) ++meter_ticks;
        // The next instruction of the main line, with no tick.
        testpc::RunResult r = machine->run(1);
        done = r.reason == testpc::StopReason::HostCall;
        ASSERT_TRUE(done || r.reason == testpc::StopReason::Limit) << r.detail;
    }
    EXPECT_GT(boundaries, 5000u) << "the palette scans were not stepped through";
    EXPECT_GT(meter_ticks, 0u);
    EXPECT_LT(meter_ticks, 55u);
    expect_whole(static_cast<int32_t>(meter_ticks));
    // Every tick went on to the handler from before, through the meter or not.
    EXPECT_EQ(machine->executions(Linear(previous)).size(), boundaries);
}

// The report tick lands halfway through the placeholder's draw. MeterStale
// was cleared before the draw, so the report's setting survives it and the
// next frame draws the new text; the frame after that draws nothing.
TEST_F(MeterRaces, AReportDuringTheDrawIsDrawnOnTheNextFrame) {
    MeterStart(0, 0, false);
    machine->write32(At("TickCount"), 55);  // the next tick reports
    machine->write32(At("FrameCount"), 3000);
    machine->watch_execution(entry);
    machine->set_video_log(true);

    probe->Post(OpMeterFrame);
    testpc::RunResult r = machine->run_until(
        [&](testpc::Machine& m) { return m.video_stores().size() >= kStoresPerDraw / 2; }, 1, 100000);
    ASSERT_EQ(r.reason, testpc::StopReason::Condition);
    machine->raise_tick_at(machine->instructions());
    probe->Finish();

    const std::vector<testpc::VideoStore>& drawn = machine->video_stores();
    ASSERT_EQ(drawn.size(), kStoresPerDraw);
    ASSERT_EQ(machine->executions(entry).size(), 1u);
    const uint64_t tick = machine->executions(entry)[0];
    ASSERT_GT(tick, drawn.front().instruction);
    ASSERT_LT(tick, drawn.back().instruction) << "the report did not land inside the draw";
    const std::string report = ExpectedRateText(3000);
    ASSERT_EQ(MeterText(), report);
    EXPECT_EQ(U8("MeterStale"), 1) << "the report's mark was lost";
    EXPECT_EQ(S32("FrameCount"), 1);  // the interrupted frame, counted after the report

    machine->clear_video_log();
    probe->Call(OpMeterFrame);
    EXPECT_EQ(machine->video_stores().size(), kStoresPerDraw);
    EXPECT_EQ(testpc::read_glyph_text(*machine, 0, 0, 14, kBrightest, kDarkest), report);
    EXPECT_EQ(U8("MeterStale"), 0);

    machine->clear_video_log();
    probe->Call(OpMeterFrame);
    EXPECT_TRUE(machine->video_stores().empty());
    EXPECT_EQ(S32("FrameCount"), 3);
}

}  // namespace
}  // namespace meter_test

// The meter's tick handler on real ticks of the test PC: the report and its
// click, the chained handler, and a tick nesting inside a slow chained handler.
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
    Start(TickScenario());
    probe->Call(OpEnterMode13);
    SetPalette(kBrightest, kDarkest);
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

}  // namespace
}  // namespace meter_test

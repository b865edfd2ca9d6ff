// STARS.COM in the test PC: the paced run from start-up to exit.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/program/stars_fixture.h"

namespace {

using testpc::Machine;
using testpc::Rgb6;
using testpc::StopReason;
using testpc::VideoStore;

// The paced run ends on the first key; the second ends the program.
testpc::Scenario PacedScenario(double key_at) { return TwoKeys(key_at, key_at + 0.2); }

TEST_F(StarsRun, PacedRunDrawsTheSeededStarsOnePassPerRetraceUntilAKey) {
    Start(PacedScenario(0.5));
    RunToMeterStart();
    uint64_t pacedEnd = machine->instructions();
    EXPECT_EQ(BufferedKeys(), std::vector<uint16_t>{0x3920}) << "the key was read";

    std::vector<std::vector<VideoStore>> passes = SplitPasses(PacedStores());
    ASSERT_GE(passes.size(), 20u);
    std::vector<ModelStar> model = SeededStars(kDosTime);
    for (const ModelStar& s : model) ASSERT_LT(s.y, 200);
    for (size_t p = 0; p < passes.size(); ++p) {
        std::vector<PassStore> want = ModelPass(model);
        for (size_t k = 0; k < 1000; ++k) {
            const VideoStore& got = passes[p][k];
            ASSERT_EQ(got.size, 1u);
            ASSERT_EQ(got.offset, want[k].offset) << "pass " << p << " store " << k;
            ASSERT_EQ(got.value, want[k].value) << "pass " << p << " store " << k;
        }
    }
    EXPECT_EQ(ReadStarTable(*machine, symbols), model) << "rows, speeds or colours changed";

    // Each pass starts in the retrace that follows the previous pass.
    uint64_t first = FrameOf(passes[0].front().instruction);
    for (size_t p = 0; p < passes.size(); ++p) {
        uint64_t f = FrameOf(passes[p].front().instruction);
        EXPECT_EQ(f, first + p) << "pass " << p;
        EXPECT_EQ(FrameOf(passes[p].back().instruction), f) << "pass " << p << " spans a retrace";
        EXPECT_LT(passes[p].front().instruction - machine->vga().retrace_start(f), 200u)
            << "pass " << p << " did not start with the retrace";
    }

    // The key came in during the last pass's frame, after the one before had ended.
    ASSERT_EQ(machine->keys_delivered().size(), 1u);
    uint64_t key = machine->keys_delivered()[0].instruction;
    EXPECT_LT(passes[passes.size() - 2].back().instruction, key);
    EXPECT_LT(key, pacedEnd);

    RunToExit();
    ExpectCleanEnd();
}

TEST_F(StarsRun, SeedingSetsTheGreenRampAndWhiteAndShowsNoStar) {
    Start(PacedScenario(0.5));
    testpc::RunResult r = machine->run_until([](Machine& m) { return !m.video_stores().empty(); }, 1);
    ASSERT_EQ(r.reason, StopReason::Condition);
    // Stopped at the first store of the first pass: the screen is still black.
    std::vector<uint8_t> px = machine->vga().mode13_pixels();
    px[machine->video_stores()[0].offset] = 0;
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint8_t p) { return p == 0; }));

    std::array<Rgb6, 256> want = testpc::default_vga_palette();
    for (int i = 0; i < 64; ++i) want[i] = Rgb6{0, static_cast<uint8_t>(i), 0};
    want[255] = Rgb6{63, 63, 63};
    for (int i = 0; i < 256; ++i) EXPECT_EQ(machine->vga().dac()[i], want[i]) << "entry " << i;
    EXPECT_EQ(machine->read8(machine->program(symbols.offset("Measuring"))), 0);
}

TEST_F(StarsRun, AKeyBeforeTheFirstFrameStillLetsOnePassRun) {
    Start(PacedScenario(0.0));
    RunToMeterStart();
    EXPECT_EQ(PacedStores().size(), 1000u);
    EXPECT_EQ(BufferedKeys(), std::vector<uint16_t>{0x3920});
    RunToExit();
    ExpectCleanEnd();
}

TEST_F(StarsRun, StarsAtTheRightEdgeReenterAtColumnZero) {
    Start(PacedScenario(0.1));
    // Stop once the palette is set, before the first pass, and place edge stars.
    testpc::RunResult r = machine->run_until([](Machine& m) { return m.vga().dac()[255] == Rgb6{63, 63, 63}; }, 1);
    ASSERT_EQ(r.reason, StopReason::Condition);
    ASSERT_TRUE(machine->video_stores().empty());
    WriteStar(*machine, symbols, 0, {318, 5, 63, 3});
    WriteStar(*machine, symbols, 1, {319, 6, 21, 1});
    WriteStar(*machine, symbols, 499, {317, 199, 42, 2});
    RunToExit();
    ExpectCleanEnd();
    std::vector<std::vector<VideoStore>> passes = SplitPasses(PacedStores());
    ASSERT_GE(passes.size(), 3u);
    struct Want {
        size_t pass, store;
        uint32_t offset;
        uint8_t value;
    };
    for (const Want& w : {Want{0, 0, 5 * 320 + 318, 0}, Want{0, 1, 5 * 320 + 0, 63}, Want{1, 0, 5 * 320 + 0, 0},
                          Want{1, 1, 5 * 320 + 3, 63}, Want{0, 2, 6 * 320 + 319, 0}, Want{0, 3, 6 * 320 + 0, 21},
                          Want{0, 998, 199 * 320 + 317, 0}, Want{0, 999, 199 * 320 + 319, 42},
                          Want{1, 998, 199 * 320 + 319, 0}, Want{1, 999, 199 * 320 + 0, 42}}) {
        EXPECT_EQ(passes[w.pass][w.store].offset, w.offset) << w.pass << "/" << w.store;
        EXPECT_EQ(passes[w.pass][w.store].value, w.value) << w.pass << "/" << w.store;
    }
}

// The meter's call ahead of the first frame comes in the paced run too: it
// draws nothing, the meter not being installed, and only counts, a count
// that MeterStart then sets back.
TEST_F(StarsRun, TheMeterCallAheadOfThePacedRunDrawsNothingAndItsCountIsSetBack) {
    Start(PacedScenario(0.1));
    const uint32_t frame = Address("_Z10MeterFramev"), start = Address("_Z10MeterStartssb");
    const uint32_t count = Address("FrameCount");
    machine->watch_execution(frame);
    machine->watch_execution(start);
    testpc::RunResult r = machine->run_until([](Machine& m) { return !m.video_stores().empty(); }, 50);
    ASSERT_EQ(r.reason, StopReason::Condition);
    ASSERT_EQ(machine->executions(frame).size(), 1u);
    EXPECT_LT(machine->executions(frame)[0], machine->video_stores()[0].instruction);
    // The first store is the first star's erase, not a text's pixel.
    const ModelStar first = SeededStars(kDosTime)[0];
    EXPECT_EQ(machine->video_stores()[0].offset, first.y * 320u + first.x);
    EXPECT_EQ(machine->video_stores()[0].value, 0u);
    EXPECT_EQ(machine->read32(count), 1u);

    // To MeterStart's first instruction: still the one count, then none.
    r = machine->run_until([](Machine& m) { return !m.keys_delivered().empty(); }, 1000);
    ASSERT_EQ(r.reason, StopReason::Condition);
    r = machine->run_until([start](Machine& m) { return !m.executions(start).empty(); }, 1);
    ASSERT_EQ(r.reason, StopReason::Condition);
    EXPECT_EQ(machine->executions(frame).size(), 1u);
    EXPECT_EQ(machine->read32(count), 1u);
    RunToMeterStart();
    EXPECT_EQ(machine->read32(count), 0u);
    RunToExit();
    ExpectCleanEnd();
}

}  // namespace

// STARS.COM in the test PC: the measured run with the frame-rate meter, from
// the first key to the exit, checked against the frames the test PC counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testpc/pit.h"
#include "testpc/readback.h"
#include "tests/program/stars_fixture.h"
#include "tests/support/event_counts.h"
#include "tests/support/meter_reports.h"

namespace {

using testpc::Machine;
using testpc::VideoStore;

constexpr uint32_t kTextBytes = 8 * 320;  // rows 0..7 hold the rate text
constexpr size_t kTextStores = 14 * 64;   // one opaque draw of the 14 characters
constexpr int kTicksPerReport = 56;

class MeasuredRun : public StarsRun {
 protected:
  // Loads the program with the watches the checks need and runs the paced part.
  void StartMeasured(const testpc::Scenario& s) {
    Start(s);
    machine->set_video_log(false);
    machine->set_video_log_range(0, kTextBytes);
    machine->set_video_log(true);
    entry = Address("MeterTickEntry");
    machine->watch_execution(entry);
    for (uint32_t at : FrameIncrements()) machine->watch_execution(at);
    chained = Linear(machine->default_vector(0x1C));
    machine->watch_execution(chained);
    RunToMeterStart();
    hooked = machine->instructions();
    clearStart = machine->video_stores().size();
  }

  // The two single-instruction increments of FrameCount in the image:
  // frame loop and MeterFrame.
  std::vector<uint32_t> FrameIncrements() {
    std::vector<uint32_t> found = FrameCountIncrements(*machine, symbols);
    EXPECT_EQ(found.size(), 2u) << "incl FrameCount not found as one instruction";
    return found;
  }

  // The increment of the frame loop, the one outside MeterFrame.
  uint32_t LoopIncrement() {
    uint32_t meter = machine->program(symbols.offset("_Z10MeterFramev"));
    uint32_t size = symbols.size("_Z10MeterFramev");
    for (uint32_t at : FrameIncrements()) {
      if (at < meter || at >= meter + size) return at;
    }
    ADD_FAILURE() << "no increment outside MeterFrame";
    return 0;
  }

  std::vector<uint64_t> Frames() { return FrameCountEvents(*machine, FrameIncrements()); }

  // Handler entries that made a report: the 56th after the hook and every 56th after.
  std::vector<uint64_t> Reports() {
    std::vector<uint64_t> r;
    const auto& entries = machine->executions(entry);
    for (size_t k = kTicksPerReport; k <= entries.size(); k += kTicksPerReport) {
      r.push_back(entries[k - 1]);
    }
    return r;
  }

  // The byte stores into rows 0..7 after the clear, cut into draws of the text.
  std::vector<std::vector<VideoStore>> TextDraws() {
    std::vector<VideoStore> bytes;
    const auto& all = machine->video_stores();
    for (size_t i = clearStart; i < all.size(); ++i) {
      if (all[i].size == 1) bytes.push_back(all[i]);
    }
    EXPECT_EQ(bytes.size() % kTextStores, 0u) << "a store into rows 0..7 that is no text draw";
    std::vector<std::vector<VideoStore>> draws;
    for (size_t i = 0; i + kTextStores <= bytes.size(); i += kTextStores) {
      draws.emplace_back(bytes.begin() + i, bytes.begin() + i + kTextStores);
    }
    return draws;
  }

  // The 14 characters one draw put at the top-left corner, matched against the ROM font.
  std::string Read(const std::vector<VideoStore>& draw) {
    std::vector<int> px(14 * 8 * 8, -1);
    for (const VideoStore& v : draw) {
      uint32_t x = v.offset % 320, y = v.offset / 320;
      EXPECT_LT(x, 112u) << "text store outside its cells";
      if (x < 112) px[y * 112 + x] = static_cast<int>(v.value);
    }
    auto drawn = [&px](int x, int y) -> std::optional<testpc::Colour> {
      int v = x < 112 && y < 8 ? px[y * 112 + x] : -1;
      if (v < 0) return std::nullopt;
      return static_cast<testpc::Colour>(v);
    };
    return testpc::read_glyph_text(*machine, drawn, 0, 0, 14,
                                   machine->read8(Address("MeterForeground")),
                                   machine->read8(Address("MeterBackground")));
  }

  uint32_t entry = 0, chained = 0;
  uint64_t hooked = 0;
  size_t clearStart = 0;
};

TEST_F(MeasuredRun, ReportsEvery56TicksTheRateOfTheFramesCounted) {
  StartMeasured(TwoKeys(0.2, 10.6, 2000000));
  RunToExit();
  ExpectCleanEnd();

  std::vector<uint64_t> reports = Reports(), frames = Frames();
  ASSERT_GE(reports.size(), 3u);
  std::vector<std::vector<VideoStore>> draws = TextDraws();
  ASSERT_EQ(draws.size(), reports.size() + 1) << "drawn other than once after each report";
  EXPECT_EQ(Read(draws[0]), "?????????? fps");
  EXPECT_LT(draws[0].back().instruction, reports[0]);

  std::vector<uint32_t> counted = CountsBetween(frames, hooked, reports);
  for (size_t j = 0; j < reports.size(); ++j) {
    SCOPED_TRACE("report " + std::to_string(j + 1));
    EXPECT_EQ(Read(draws[j + 1]), ExpectedRateText(counted[j]));
    // Drawn on the frame after the report: before the second frame increment after it.
    auto next = std::upper_bound(frames.begin(), frames.end(), reports[j]);
    ASSERT_GE(frames.end() - next, 2);
    EXPECT_GT(draws[j + 1].front().instruction, reports[j]);
    EXPECT_LT(draws[j + 1].back().instruction, *(next + 1));
  }
}

TEST_F(MeasuredRun, ClicksAt70HzFromEachReportToTheFourthTickAfter) {
  StartMeasured(TwoKeys(0.2, 7.5, 2000000));
  RunToExit();
  ExpectCleanEnd();
  std::vector<uint64_t> reports = Reports();
  const auto& entries = machine->executions(entry);
  const auto& tones = machine->tone_events();
  ASSERT_EQ(reports.size(), 2u);
  // On at the report (the divisor follows the gate), off on the fourth tick after.
  std::vector<std::pair<bool, uint64_t>> got, want;
  for (const testpc::ToneEvent& t : tones) {
    if (t.on && t.divisor != 17045) continue;  // gate opened before the divisor
    got.push_back({t.on, t.instruction});
  }
  for (size_t j = 0; j < reports.size(); ++j) {
    size_t k = kTicksPerReport * (j + 1) - 1;
    ASSERT_LT(k + 4, entries.size());
    ASSERT_EQ(got.size(), 2 * reports.size());
    EXPECT_TRUE(got[2 * j].first);
    EXPECT_GT(got[2 * j].second, entries[k]);
    EXPECT_LT(got[2 * j].second, entries[k + 1]);
    EXPECT_FALSE(got[2 * j + 1].first);
    EXPECT_GT(got[2 * j + 1].second, entries[k + 4]);
    EXPECT_LT(got[2 * j + 1].second, k + 5 < entries.size() ? entries[k + 5] : UINT64_MAX);
  }
}

TEST_F(MeasuredRun, NoStarInTheTopRowsAndEachKeepsItsColumnSpeedAndColour) {
  StartMeasured(TwoKeys(0.2, 1.0, 2000000));
  std::vector<ModelStar> paced = ReadStarTable(*machine, symbols);
  RunToExit();
  ExpectCleanEnd();
  // Every byte store into rows 0..7 after the clear belongs to a text draw (TextDraws checks it).
  EXPECT_GE(TextDraws().size(), 1u);
  std::vector<ModelStar> measured = ReadStarTable(*machine, symbols);
  for (int i = 0; i < kStars; ++i) {
    EXPECT_GE(measured[i].y, 8) << i;
    EXPECT_EQ(measured[i].speed, paced[i].speed) << i;
    EXPECT_EQ(measured[i].colour, paced[i].colour) << i;
  }
}

TEST_F(MeasuredRun, EndGivesBackTheVectorSilencesAClickAndLeavesTheSecondKey) {
  StartMeasured(TwoKeys(0.2, 60, 2000000));
  // Run to the first report, then press the second key during its click.
  machine->run_until([&](Machine& m) { return m.executions(entry).size() >= 57; }, 1000);
  ASSERT_TRUE(machine->pit().speaker_on());
  machine->schedule_key(machine->seconds() + 0.05, 0x1C, 0x0D);
  RunToExit();
  ExpectCleanEnd();
  EXPECT_FALSE(machine->pit().speaker_on());
  EXPECT_EQ(machine->vector(0x1C), machine->default_vector(0x1C));
  EXPECT_EQ(BufferedKeys(), std::vector<uint16_t>{0x1C0D}) << "first key kept or second read";
  // Every tick went on to the handler that was there before.
  EXPECT_EQ(machine->executions(chained).size(), machine->ticks_delivered());
}

// Ticks at a different instruction boundary each time, thousands of them:
// the star table ends exactly as the pass model says and every report shows
// the frames the test PC counted.
TEST_F(MeasuredRun, JitteredTicksNeitherLoseFramesNorDisturbThePass) {
  testpc::Scenario s = TwoKeys(0.3, 110, 2000000);
  s.tick_jitter = 4099;
  s.tick_phase = 777;
  s.tick_seed = 20261222;
  StartMeasured(s);
  std::vector<ModelStar> model = ReadStarTable(*machine, symbols);
  RunToExit();
  ExpectCleanEnd();
  EXPECT_GT(machine->ticks_delivered(), 1900u);

  // The measured rows continue the generator after the seeding's 1500 draws.
  SeededStars(kDosTime);
  for (ModelStar& st : model) st.y = static_cast<uint16_t>(RandomBelow(192) + 8);
  std::vector<uint64_t> frames = Frames();
  // The frame loop's own increment comes once per pass.
  size_t passes = machine->executions(LoopIncrement()).size();
  ASSERT_GT(passes, 10000u);
  for (size_t p = 0; p < passes; ++p) ModelPass(model);
  EXPECT_EQ(ReadStarTable(*machine, symbols), model);

  std::vector<uint64_t> reports = Reports();
  std::vector<std::vector<VideoStore>> draws = TextDraws();
  ASSERT_GE(reports.size(), 30u);
  ASSERT_EQ(draws.size(), reports.size() + 1);
  std::vector<uint32_t> counted = CountsBetween(frames, hooked, reports);
  for (size_t j = 0; j < reports.size(); ++j)
    EXPECT_EQ(Read(draws[j + 1]), ExpectedRateText(counted[j])) << "report " << j + 1;
  EXPECT_EQ(machine->executions(chained).size(), machine->ticks_delivered());
}

}  // namespace

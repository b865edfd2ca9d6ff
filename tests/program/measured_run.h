// STARS.COM through its measured run: the watches on the meter's handler and
// the frame counter, the text draws read back, and the run followed store by
// store against the pass model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testpc/readback.h"
#include "tests/program/pass_follower.h"
#include "tests/program/stars_fixture.h"
#include "tests/support/meter_reports.h"

constexpr size_t kTextStores = 14 * 64;  // one opaque draw of the 14 characters

class MeasuredRun : public StarsRun {
protected:
    // Loads the program with the watches the checks need and runs the paced
    // part; only stores into rows 0..7 are logged.
    void StartMeasured(const testpc::Scenario& s) {
        Start(s);
        machine->set_video_log(false);
        machine->set_video_log_range(0, kTextRowBytes);
        machine->set_video_log(true);
        WatchMeter();
        for (uint32_t at : FrameIncrements()) machine->watch_execution(at);
        RunToMeterStart();
        hooked = machine->instructions();
        clearStart = machine->video_stores().size();
    }

    // Runs the program to its end with the measured run followed store by
    // store from the MeterFrame call ahead of its first frame, when the new
    // rows are in the table.
    void RunFollowed(const testpc::Scenario& s) {
        Start(s);
        WatchMeter();
        const uint32_t frame = Address("_Z10MeterFramev");
        machine->watch_execution(frame);
        RunToMeterStart();
        hooked = machine->instructions();
        testpc::RunResult r =
            machine->run_until([frame](testpc::Machine& m) { return m.executions(frame).size() >= 2; }, 200);
        ASSERT_EQ(r.reason, testpc::StopReason::Condition) << testpc::to_string(r.reason) << " " << r.detail;
        measuredStars = ReadStarTable(*machine, symbols);
        follower = std::make_unique<PassFollower>(measuredStars);
        const uint64_t from = machine->executions(frame)[1];
        for (;;) {
            follower->Take(machine->video_stores(), from);
            machine->clear_video_log();
            if (machine->exited()) break;
            r = machine->run(4000000);
            ASSERT_TRUE(r.reason == testpc::StopReason::Limit || r.reason == testpc::StopReason::Exited)
                << testpc::to_string(r.reason) << " " << r.detail;
        }
    }

    void WatchMeter() {
        entry = Address("MeterTickEntry");
        machine->watch_execution(entry);
        chained = Linear(machine->default_vector(0x1C));
        machine->watch_execution(chained);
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

    // Handler entries that made a report: every kReportTickPeriods-th from the hook on.
    std::vector<uint64_t> Reports() {
        std::vector<uint64_t> r;
        const auto& entries = machine->executions(entry);
        for (size_t k = kReportTickPeriods; k <= entries.size(); k += kReportTickPeriods) {
            r.push_back(entries[k - 1]);
        }
        return r;
    }

    // Byte stores into rows 0..7 cut into draws of the text.
    static std::vector<std::vector<testpc::VideoStore>> Draws(const std::vector<testpc::VideoStore>& bytes) {
        EXPECT_EQ(bytes.size() % kTextStores, 0u) << "a store into rows 0..7 that is no text draw";
        std::vector<std::vector<testpc::VideoStore>> draws;
        for (size_t i = 0; i + kTextStores <= bytes.size(); i += kTextStores) {
            draws.emplace_back(bytes.begin() + i, bytes.begin() + i + kTextStores);
        }
        return draws;
    }

    // The logged byte stores into rows 0..7 after the clear, as draws.
    std::vector<std::vector<testpc::VideoStore>> TextDraws() {
        std::vector<testpc::VideoStore> bytes;
        const auto& all = machine->video_stores();
        for (size_t i = clearStart; i < all.size(); ++i) {
            if (all[i].size == 1) bytes.push_back(all[i]);
        }
        return Draws(bytes);
    }

    // The 14 characters one draw put at the top-left corner, matched against the ROM font.
    std::string Read(const std::vector<testpc::VideoStore>& draw) {
        std::vector<int> px(14 * 8 * 8, -1);
        for (const testpc::VideoStore& v : draw) {
            uint32_t x = v.offset % 320, y = v.offset / 320;
            EXPECT_LT(x, 112u) << "text store outside its cells";
            if (x < 112) px[y * 112 + x] = static_cast<int>(v.value);
        }
        auto drawn = [&px](int x, int y) -> std::optional<testpc::Colour> {
            int v = x < 112 && y < 8 ? px[y * 112 + x] : -1;
            if (v < 0) return std::nullopt;
            return static_cast<testpc::Colour>(v);
        };
        return testpc::read_glyph_text(*machine, drawn, 0, 0, 14, machine->read8(Address("MeterForeground")),
                                       machine->read8(Address("MeterBackground")));
    }

    uint32_t entry = 0, chained = 0;
    uint64_t hooked = 0;
    size_t clearStart = 0;
    std::vector<ModelStar> measuredStars;  // RunFollowed: the table at the first measured frame
    std::unique_ptr<PassFollower> follower;
};

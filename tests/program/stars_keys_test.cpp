// STARS.COM in the test PC: the keys. Whatever waits when the paced run ends,
// and whatever comes before the flush, is discarded; the measured run then
// lasts until the second key, which is the one key left in the buffer.
#include <gtest/gtest.h>

#include <vector>

#include "tests/program/stars_fixture.h"

namespace {

using testpc::Machine;
using testpc::VideoStore;

constexpr uint16_t kSecondKey = 0x1C0D;  // enter
constexpr double kSecondAt = 1.0;

// Keys before the second; `in_clear`: one more at the middle of the screen's
// clear, which comes after the paced run has ended.
struct KeyCase {
    const char* name;
    std::vector<double> early;  // times of the keys that end the paced run
    bool in_clear;
};

class StarsKeys : public StarsRun {
protected:
    testpc::Scenario Keys(const KeyCase& c, double clear_at) {
        testpc::Scenario s;
        s.cpu_hz = 2000000;
        s.start_time = kStartTime;
        s.seconds = kSecondAt + 5;
        const char* names[] = {"a", "b", "c", "d"};
        for (size_t i = 0; i < c.early.size(); ++i) s.keys.push_back(testpc::named_key(names[i], c.early[i]));
        if (c.in_clear) s.keys.push_back(testpc::named_key("x", clear_at));
        s.keys.push_back(testpc::named_key("enter", kSecondAt));
        return s;
    }

    // The instruction counts of the clear's first and last stores.
    std::pair<uint64_t, uint64_t> Clear() const {
        std::pair<uint64_t, uint64_t> span{0, 0};
        for (const VideoStore& v : machine->video_stores()) {
            if (v.size != 4) continue;
            if (!span.first) span.first = v.instruction;
            span.second = v.instruction;
        }
        return span;
    }
};

TEST_F(StarsKeys, AllKeysBeforeTheFlushAreDiscardedAndTheSecondKeyStays) {
    // Where the clear lies, from a run with the first key alone at 0.3 s.
    Start(Keys({"reference", {0.3}, false}, 0));
    RunToExit();
    const std::pair<uint64_t, uint64_t> clear = Clear();
    ASSERT_GT(clear.second, clear.first);
    const double clear_at = static_cast<double>((clear.first + clear.second) / 2) / 2000000;

    const KeyCase cases[] = {
        {"three keys waiting when the paced run ends", {0.3, 0.3002, 0.3004}, false},
        {"two keys waiting at start-up", {0.0, 0.0}, false},
        {"a key typed during the clear", {0.3}, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(Keys(c, clear_at));
        // At MeterStart's first instruction, once the paced run has ended.
        const uint32_t start = Address("_Z10MeterStartssb"), frame = Address("_Z10MeterFramev");
        machine->watch_execution(start);
        const size_t early = c.early.size();
        testpc::RunResult r =
            machine->run_until([early](Machine& m) { return m.keys_delivered().size() >= early; }, 1000);
        ASSERT_EQ(r.reason, testpc::StopReason::Condition);
        r = machine->run_until([start](Machine& m) { return !m.executions(start).empty(); }, 1);
        ASSERT_EQ(r.reason, testpc::StopReason::Condition);
        EXPECT_EQ(BufferedKeys().size(), early) << "keys not all waiting as the paced run ended";
        // At the meter call ahead of the first measured frame, after the flush.
        machine->watch_execution(frame);
        r = machine->run_until([frame](Machine& m) { return !m.executions(frame).empty(); }, 100);
        ASSERT_EQ(r.reason, testpc::StopReason::Condition);
        ASSERT_EQ(machine->keys_delivered().size(), c.early.size() + (c.in_clear ? 1 : 0));
        if (c.in_clear) {
            const uint64_t typed = machine->keys_delivered().back().instruction;
            const std::pair<uint64_t, uint64_t> now = Clear();
            ASSERT_GT(typed, now.first);
            ASSERT_LT(typed, now.second) << "the key did not come during the clear";
        }
        EXPECT_TRUE(BufferedKeys().empty()) << "keys left for the measured run";

        RunToExit();
        ExpectCleanEnd();
        EXPECT_EQ(BufferedKeys(), std::vector<uint16_t>{kSecondKey});
        // The measured run went on until the second key, not one pass.
        const uint64_t cleared = Clear().second;
        size_t passStores = 0;
        for (const VideoStore& v : machine->video_stores()) {
            if (v.size == 1 && v.instruction > cleared && v.offset >= 8 * 320) ++passStores;
        }
        EXPECT_GT(passStores / 1000, 150u);
    }
}

}  // namespace

// harness/stars_screen.json, which every reader of the screen goes by,
// against what the product itself has: the rate text's constants and
// formatter on the host, and STARS.COM's meter in the test PC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framemeter/rate_text.h"
#include "harness/stars_screen.h"
#include "testpc/readback.h"
#include "tests/program/stars_fixture.h"
#include "tests/support/machine_reads.h"
#include "tests/support/meter_reports.h"

namespace {

using namespace stars_screen;

std::string Text(const ShortText& t) { return std::string(reinterpret_cast<const char*>(t.chars), t.length); }

TEST(HarnessFacts, AgreeWithTheRateTextCode) {
    EXPECT_EQ(TimerClockHz, kTimerHz);
    EXPECT_EQ(TickDivisor, kTickDivisor);
    EXPECT_EQ(WholeRateLimit, kWholeFrom);
    EXPECT_EQ(std::strlen(kPlaceholder), size_t(kCells));
    EXPECT_EQ(size_t(kNumberCells) + std::strlen(kSuffix), size_t(kCells));
    // Rates from a fraction of a frame to past the whole-number limit: each
    // fills the number's cells with the characters the readers know.
    const uint32_t den = kReportTicks * kTickDivisor;
    for (uint32_t frames : {1u, 17u, 56u * 200u, 30000u, 40000u, 1000000u}) {
        SCOPED_TRACE(frames);
        const std::string number = Text(RateNumberText(uint64_t{frames} * kTimerHz, den));
        EXPECT_EQ(number.size(), size_t(kNumberCells));
        EXPECT_EQ(number.find_first_not_of(kCharacters), std::string::npos) << number;
        EXPECT_EQ(number + kSuffix, ExpectedRateText(frames));
    }
}

class HarnessFactsInTheTestPc : public StarsRun {};

// The meter's state once it is hooked, its text where the facts put it, and
// the first report there as the facts' formula gives it for the frames the
// meter counted.
TEST_F(HarnessFactsInTheTestPc, AgreeWithStarsCom) {
    testpc::Scenario s = TwoKeys(0.05, 4.0);
    ASSERT_EQ(s.keys.size(), size_t(kKeys));
    Start(s);
    RunToMeterStart();
    const int x = kColumn * kCellWidth, y = kRow * kCellHeight;
    EXPECT_EQ(ReadShortText(*machine, Address("MeterText")), kPlaceholder);
    EXPECT_EQ(int16_t(machine->read16(Address("MeterX"))), x);
    EXPECT_EQ(int16_t(machine->read16(Address("MeterY"))), y);
    EXPECT_EQ(machine->read8(Address("TicksPerReport")) + 1u, kReportTicks);

    const uint8_t fg = machine->read8(Address("MeterForeground")), bg = machine->read8(Address("MeterBackground"));
    std::string shown;
    auto shows = [&](const std::string& want) {
        return [&, want](testpc::Machine& m) {
            shown = testpc::read_glyph_text(m, x, y, kCells, fg, bg);
            return shown == want;
        };
    };
    testpc::RunResult r = machine->run_until(shows(kPlaceholder), 1000);
    ASSERT_EQ(r.reason, testpc::StopReason::Condition) << testpc::to_string(r.reason) << "; last shown: " << shown;

    const uint32_t last_rate = Address("LastRate");
    r = machine->run_until([&](testpc::Machine& m) { return m.read32(last_rate) != 0; }, 1000);
    ASSERT_EQ(r.reason, testpc::StopReason::Condition) << testpc::to_string(r.reason);
    const uint64_t exact = machine->read32(last_rate) | uint64_t{machine->read32(last_rate + 4)} << 32;
    ASSERT_EQ(exact % kTimerHz, 0u);
    r = machine->run_until(shows(ExpectedRateText(uint32_t(exact / kTimerHz))), 1000);
    EXPECT_EQ(r.reason, testpc::StopReason::Condition) << testpc::to_string(r.reason) << "; last shown: " << shown;
}

}  // namespace

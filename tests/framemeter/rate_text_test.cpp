// The meter's rate text, computed exactly from the frames of a report's 56
// tick periods.
#include <gtest/gtest.h>

#include <string>

#include "framemeter/rate_text.h"

namespace {

std::string Text(uint64_t numerator, uint32_t denominator) {
    ShortText t = RateNumberText(numerator, denominator);
    return std::string(t.chars, t.length);
}

std::string RateOf(uint32_t frames) { return Text(static_cast<uint64_t>(frames) * TimerClockHz, 56 * TickDivisor); }

TEST(RateText, TenCharactersWithTwoDecimalsBelow10000AndWholeAbove) {
    struct Case {
        uint32_t frames;
        const char* text;
    };
    for (const Case& c : {
             Case{0, "      0.00"}, Case{3000, "    975.35"},  // 975.347...
             Case{22528, "   7324.21"},                        // 7324.2075...
             Case{30000, "   9753.47"},                        // 9753.4724...
             Case{31000, "     10079"},                        // 10078.588...: whole from 10000 up
             Case{90112, "     29297"},                        // 29296.830...
             Case{458752, "    149148"},                       // exactly 149147.5: to the even neighbour
             Case{2147483647, " 698180754"},                   // the largest count still fits
         }) {
        EXPECT_EQ(RateOf(c.frames), c.text) << c.frames << " frames";
    }
}

TEST(RateText, HalfWayRoundsUpWithDecimalsAndToEvenWhenWhole) {
    // No count over 56 ticks lands half-way on a hundredth, so exact fractions.
    struct Case {
        uint64_t numerator;
        uint32_t denominator;
        const char* text;
    };
    for (const Case& c : {
             Case{7457375, 1000, "   7457.38"},  // 7457.375 up
             Case{7457385, 1000, "   7457.39"},  // 7457.385 up, not to even
             Case{1, 200, "      0.01"},         // 0.005 up
             Case{598975, 20, "     29949"},     // 29948.75
             Case{59659, 2, "     29830"},       // 29829.5 to even (up)
             Case{178977, 2, "     89488"},      // 89488.5 to even (down)
         }) {
        EXPECT_EQ(Text(c.numerator, c.denominator), c.text) << c.numerator << "/" << c.denominator;
    }
}

TEST(RateText, TheLimitIsExactlyTenThousand) {
    // 10000 fps over 56 ticks lies between 30758 frames (9999.91) and 30759 (10000.24).
    EXPECT_EQ(RateOf(30757), "   9999.59");
    EXPECT_EQ(RateOf(30758), "   9999.91");
    EXPECT_EQ(RateOf(30759), "     10000");
    EXPECT_EQ(Text(10000ull * 3670016, 3670016), "     10000");
    EXPECT_EQ(Text(10000ull * 3670016 - 1, 3670016), "  10000.00");  // 9999.9999997 rounds up
}

}  // namespace

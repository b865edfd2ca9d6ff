// The meter's rate text, computed exactly from the frames of 55 ticks.
#include <gtest/gtest.h>

#include <string>

#include "framemeter/rate_text.h"

namespace {

std::string RateOf(uint32_t frames, uint32_t ticks = 55) {
  ShortText t = RateNumberText(static_cast<uint64_t>(frames) * TimerClockHz, ticks * TickDivisor);
  return std::string(t.chars, t.length);
}

TEST(RateText, TenCharactersWithTwoDecimalsBelow10000AndWholeAbove) {
  struct Case { uint32_t frames; const char* text; };
  for (const Case& c : {
           Case{0, "      0.00"},
           Case{3000, "    993.08"},        // 993.0808...
           Case{30000, "   9930.81"},       // 9930.8083...
           Case{31000, "     10262"},       // 10261.835...: whole from 10000 up
           Case{22528, "   7457.38"},       // exactly 7457.375: half-way rounds up
           Case{90112, "     29830"},       // exactly 29829.5: to the even neighbour
           Case{270336, "     89488"},      // exactly 89488.5: to the even neighbour
           Case{2147483647, " 710874949"},  // the largest count still fits
       }) {
    EXPECT_EQ(RateOf(c.frames), c.text) << c.frames << " frames";
  }
}

TEST(RateText, TheLimitIsExactlyTenThousand) {
  // 10000 fps over 55 ticks lies between 30209 frames (9999.993) and 30210 (10000.32).
  EXPECT_EQ(RateOf(30208), "   9999.66");
  EXPECT_EQ(RateOf(30209), "   9999.99");
  EXPECT_EQ(RateOf(30210), "     10000");
  ShortText exact = RateNumberText(10000ull * 3604480, 3604480);
  EXPECT_EQ(std::string(exact.chars, exact.length), "     10000");
}

}  // namespace

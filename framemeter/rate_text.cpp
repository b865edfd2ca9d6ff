/*
 * Formats an exact rate fraction with integer arithmetic alone. RateNumberText picks whole numbers
 * or hundredths by the size of the rate, and both paths go through Decimal.
 */
#include "framemeter/rate_text.h"
#include "rt/number_text.h"
#include "rt/wide_math.h"

static ShortText Decimal(uint32_t value, uint8_t width) {
  return DecimalText(static_cast<int32_t>(value), width);
}

ShortText RateNumberText(uint64_t numerator, uint32_t denominator) {
  uint32_t remainder;
  if (numerator >= MulWide(WholeRateLimit, denominator)) {
    uint32_t whole = DivWide(numerator, denominator, remainder);
    uint64_t twice = MulWide(remainder, 2);
    if (twice > denominator || (twice == denominator && (whole & 1))) ++whole;
    return Decimal(whole, 10);
  }
  // Below the limit the rate in hundredths is under 10^6.
  uint64_t scaled = numerator * 100 + denominator / 2;
  uint32_t hundredths = DivWide(scaled, denominator, remainder);
  // 1092.05 is held as 109205: 1092 fills seven characters and 105 turns into .05, ten in all.
  ShortText text = Decimal(hundredths / 100, 7);
  ShortText fraction = Decimal(hundredths % 100 + 100, 3);  // "1dd": keeps the leading zero
  fraction.chars[0] = '.';
  return ConcatText(text, fraction);
}

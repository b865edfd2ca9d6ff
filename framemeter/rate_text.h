/// \file
/// The meter's rate as text, from an exact fraction: no floating point.
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

/// The timer ticks 1193180/65536 times a second, so frames over ticks is the
/// rate frames * 1193180 / (ticks * 65536).
const uint32_t TimerClockHz = 1193180;
const uint32_t TickDivisor = 65536;     ///< timer clocks a tick
const uint32_t WholeRateLimit = 10000;  ///< from this rate on, no decimals

/// numerator / denominator frames per second in 10 characters, right-aligned:
/// with two decimals (half-way rounds up) below 10000, else a whole number
/// (half-way goes to the even neighbour). The quotient must fit in 32 bits.
ShortText RateNumberText(uint64_t numerator, uint32_t denominator);

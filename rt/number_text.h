/// \file
/// Decimal text of numbers, right-aligned with leading blanks.
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

/// The decimal digits of value (with '-' when negative), preceded by blanks up to
/// width; a number longer than width is shown whole.
ShortText DecimalText(int32_t value, uint8_t width);

/// \file
/// Short hexadecimal texts for messages: upper-case digits, no leading zeros,
/// a 0 in front of a leading letter digit, and a trailing h (0h, 4Fh, 0A000h).
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

ShortText ByteHex(uint8_t value);   ///< 2 to 4 characters
ShortText WordHex(uint16_t value);  ///< 2 to 6 characters

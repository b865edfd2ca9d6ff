#include "rt/number_text.h"

ShortText DecimalText(int32_t value, uint8_t width) {
  char digits[11];
  uint8_t n = 0;
  // Work on the magnitude as unsigned so that INT32_MIN has one.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  uint8_t length = static_cast<uint8_t>(n + (value < 0 ? 1 : 0));
  ShortText t;
  t.length = 0;
  while (t.length + length < width) t.chars[t.length++] = ' ';
  if (value < 0) t.chars[t.length++] = '-';
  while (n > 0) t.chars[t.length++] = digits[--n];
  return t;
}

#include "console/hex_text.h"

static const char Digits[] = "0123456789ABCDEF";

// The working text: room for the longest result, a word's 0 + 4 digits + h.
struct HexWork {
  uint8_t length;
  char chars[6];
};

static void DropFirst(HexWork& s) {
  for (uint8_t i = 1; i < s.length; ++i) s.chars[i - 1] = s.chars[i];
  --s.length;
}

// A leading letter digit would read as a name: put 0 in front.
static void GuardLetter(HexWork& s) {
  if (s.chars[0] < 'A') return;
  for (uint8_t i = s.length; i > 0; --i) s.chars[i] = s.chars[i - 1];
  s.chars[0] = '0';
  ++s.length;
}

static ShortText Result(const HexWork& s) {
  ShortText t;
  for (uint8_t i = 0; i < s.length; ++i) t.chars[i] = s.chars[i];
  t.length = s.length;
  return t;
}

ShortText ByteHex(uint8_t value) {
  HexWork s{3, {Digits[value >> 4], Digits[value & 15], 'h'}};
  if (s.chars[0] == '0') DropFirst(s);
  GuardLetter(s);
  return Result(s);
}

ShortText WordHex(uint16_t value) {
  HexWork s{5,
            {Digits[value >> 12], Digits[(value >> 8) & 15], Digits[(value >> 4) & 15],
             Digits[value & 15], 'h'}};
  while (s.chars[0] == '0' && s.length > 2) DropFirst(s);
  GuardLetter(s);
  return Result(s);
}

/// \file
/// Length-prefixed text of at most 255 characters (code page 437), passed by value.
#pragma once
#include <stdint.h>

/// Texts of this library: passed by value, the callee works on its copy.
struct ShortText {
  uint8_t length;   ///< 0 to 255
  char chars[255];  ///< code page 437; past length, anything
};

/// A text from a literal; characters past 255 are cut off.
template <unsigned N>
constexpr ShortText MakeText(const char (&s)[N]) {
  ShortText t{};
  unsigned n = N - 1 > 255 ? 255 : N - 1;
  t.length = static_cast<uint8_t>(n);
  for (unsigned i = 0; i < n; ++i) t.chars[i] = s[i];
  return t;
}

/// dst := src cut to max characters.
void CopyText(ShortText& dst, uint8_t max, const ShortText& src);
/// a followed by b, cut at 255 characters.
ShortText ConcatText(const ShortText& a, const ShortText& b);
/// Removes n characters from the front; n past the length empties the text.
void DeleteFront(ShortText& t, uint8_t n);

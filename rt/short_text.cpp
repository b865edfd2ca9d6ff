#include "rt/short_text.h"

void CopyText(ShortText& dst, uint8_t max, const ShortText& src) {
  uint8_t n = src.length < max ? src.length : max;
  for (uint8_t i = 0; i < n; ++i) dst.chars[i] = src.chars[i];
  dst.length = n;
}

ShortText ConcatText(const ShortText& a, const ShortText& b) {
  ShortText t;
  CopyText(t, 255, a);
  uint8_t room = static_cast<uint8_t>(255 - t.length);
  uint8_t n = b.length < room ? b.length : room;
  for (uint8_t i = 0; i < n; ++i) t.chars[t.length + i] = b.chars[i];
  t.length = static_cast<uint8_t>(t.length + n);
  return t;
}

void DeleteFront(ShortText& t, uint8_t n) {
  if (n >= t.length) {
    t.length = 0;
    return;
  }
  uint8_t rest = static_cast<uint8_t>(t.length - n);
  for (uint8_t i = 0; i < rest; ++i) t.chars[i] = t.chars[n + i];
  t.length = rest;
}

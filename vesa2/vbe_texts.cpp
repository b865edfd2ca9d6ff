#include "vesa2/vbe_texts.h"
#include "console/hex_text.h"
#include "pc/vbe_bios.h"
#include "rt/number_text.h"

ShortText VbeStatusText(uint16_t result) {
  if (result == VbeSuccess) return LoadText(ResultOk);
  if (result == 0) return LoadText(ResultZero);
  // The status byte decides whatever the low byte holds.
  switch (result >> 8) {
    case 0x01: return LoadText(ResultFailed);
    case 0x02: return LoadText(ResultUnsupported);
    case 0x03: return LoadText(ResultInvalid);
  }
  // Shows the low byte: 4Fh from a firmware that knows the function, else what
  // a firmware without VBE left there.
  ShortText t = ConcatText(LoadText(ResultUnknown), ByteHex(static_cast<uint8_t>(result)));
  return ConcatText(t, MakeText(")"));
}

ShortText ModeNotFoundText(uint16_t width, uint16_t height, uint8_t bits_per_pixel) {
  ShortText t = ConcatText(LoadText(NotFoundOpen), DecimalText(width, 0));
  t = ConcatText(t, MakeText("x"));
  t = ConcatText(t, DecimalText(height, 0));
  t = ConcatText(t, MakeText("x"));
  t = ConcatText(t, DecimalText(bits_per_pixel, 0));
  return ConcatText(t, LoadText(NotFoundClose));
}

ShortText ModeContext(const ShortText& context, uint16_t mode) {
  return ConcatText(context, WordHex(mode));
}

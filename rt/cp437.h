/// \file
/// Screen texts written as UTF-8 literals and stored as code page 437 bytes,
/// converted at compile time:
///   constexpr auto NoWindow = Cp437("Aucune fenêtre lisible");
///   ConsoleWrite(LoadText(NoWindow));
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

/// A length byte followed by the characters: the layout of ShortText, cut to
/// the room the literal needs (N bytes of UTF-8 never give more than N - 1
/// characters).
template <unsigned N>
struct Cp437Text {
  uint8_t bytes[N];  ///< the length, then the characters
};

/// Code page 437 from 80h to FFh, in order.
constexpr char Cp437Upper[] =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

/// Reached only for a character code page 437 lacks; being neither constexpr
/// nor defined, it stops the compile (or the link) instead of storing a wrong byte.
uint8_t Cp437Unmapped(uint32_t code_point);

/// Decodes one UTF-8 sequence at s[i] and advances i past it.
constexpr uint32_t Utf8Next(const char* s, unsigned& i) {
  uint8_t b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  unsigned more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  uint32_t c = b & (0x3Fu >> more);
  for (unsigned k = 0; k < more; ++k) c = c << 6 | (static_cast<uint8_t>(s[i++]) & 0x3Fu);
  return c;
}

/// The code page 437 byte of a code point; one that page lacks stops the compile.
constexpr uint8_t Cp437Byte(uint32_t code_point) {
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  unsigned i = 0;
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    if (Utf8Next(Cp437Upper, i) == code_point) return static_cast<uint8_t>(byte);
  }
  return Cp437Unmapped(code_point);
}

/// The code page 437 text of a UTF-8 literal, at compile time.
template <unsigned N>
constexpr Cp437Text<N> Cp437(const char (&utf8)[N]) {
  Cp437Text<N> t{};
  unsigned i = 0, n = 0;
  while (i < N - 1) {
    uint32_t c = Utf8Next(utf8, i);
    if (n < 255) t.bytes[1 + n++] = Cp437Byte(c);
  }
  t.bytes[0] = static_cast<uint8_t>(n);
  return t;
}

/// The ShortText of a length byte followed by its characters.
inline ShortText LoadText(const uint8_t* bytes) {
  ShortText s;
  s.length = bytes[0];
  for (uint8_t k = 0; k < s.length; ++k) s.chars[k] = static_cast<char>(bytes[1 + k]);
  return s;
}

/// The ShortText of a Cp437 text.
template <unsigned N>
inline ShortText LoadText(const Cp437Text<N>& t) {
  return LoadText(t.bytes);
}

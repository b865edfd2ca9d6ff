// Host tests of the hexadecimal texts.
#include <gtest/gtest.h>

#include <string>

#include "console/hex_text.h"

namespace {

// Turns chosen bytes and words into hexadecimal text and compares the whole string, cut at the
// text's own length, so a missing or extra digit fails.
std::string Str(const ShortText& t) { return std::string(t.chars, t.length); }

TEST(HexText, ByteHex) {
  struct Case {
    uint8_t value;
    const char* want;
  };
  // No padding is expected, and a 0 goes in front only when the first digit is a letter: 0x9F
  // gives 9Fh, 160 gives 0A0h.
  for (const Case& c : {Case{0, "0h"}, Case{1, "1h"}, Case{5, "5h"}, Case{10, "0Ah"},
                        Case{15, "0Fh"}, Case{16, "10h"}, Case{79, "4Fh"}, Case{0x90, "90h"},
                        Case{0x9F, "9Fh"}, Case{160, "0A0h"}, Case{0xA5, "0A5h"},
                        Case{255, "0FFh"}}) {
    EXPECT_EQ(Str(ByteHex(c.value)), c.want) << int(c.value);
  }
}

TEST(HexText, WordHex) {
  struct Case {
    uint16_t value;
    const char* want;
  };
  // 0x0A00 loses its top zero digit and then gets a 0 back because of the A.
  for (const Case& c : {Case{0, "0h"}, Case{1, "1h"}, Case{10, "0Ah"}, Case{19, "13h"},
                        Case{160, "0A0h"}, Case{0xFF, "0FFh"}, Case{257, "101h"},
                        Case{0x0A00, "0A00h"}, Case{0x0F0F, "0F0Fh"}, Case{4096, "1000h"},
                        Case{0x4F02, "4F02h"}, Case{0x9000, "9000h"}, Case{40960, "0A000h"},
                        Case{0xC000, "0C000h"}, Case{65535, "0FFFFh"}}) {
    EXPECT_EQ(Str(WordHex(c.value)), c.want) << c.value;
  }
}

}  // namespace

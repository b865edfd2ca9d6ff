// Hexadecimal texts: the host build, and the DOS build through the probe,
// on one table of cases.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "console/hex_text.h"
#include "tests/probe/probe_test.h"
#include "tests/support/machine_reads.h"

namespace {

struct HexCase {
    uint16_t value;
    const char* hex;  // ByteHex gives it too for values up to FFh
};

const HexCase kCases[] = {
    {0, "0h"},         {1, "1h"},         {5, "5h"},          {10, "0Ah"},       {15, "0Fh"},     {16, "10h"},
    {19, "13h"},       {79, "4Fh"},       {0x90, "90h"},      {0x9F, "9Fh"},     {160, "0A0h"},   {0xA5, "0A5h"},
    {255, "0FFh"},     {257, "101h"},     {0x0A00, "0A00h"},  {0x0F0F, "0F0Fh"}, {4096, "1000h"}, {0x4F02, "4F02h"},
    {0x9000, "9000h"}, {40960, "0A000h"}, {0xC000, "0C000h"}, {65535, "0FFFFh"},
};

std::string Str(const ShortText& t) { return std::string(t.chars, t.length); }

TEST(HexText, ByteHex) {
    for (const HexCase& c : kCases) {
        if (c.value <= 0xFF) EXPECT_EQ(Str(ByteHex(static_cast<uint8_t>(c.value))), c.hex) << c.value;
    }
}

TEST(HexText, WordHex) {
    for (const HexCase& c : kCases) EXPECT_EQ(Str(WordHex(c.value)), c.hex) << c.value;
}

class HexTextInTheTestPc : public ProbeTest {
protected:
    void SetUp() override { Start(); }

    // The text the probe's last request left in its request block.
    std::string Text() const {
        return ReadShortText(*machine, probe->Address("ProbeRequest") + offsetof(ProbeBlock, text));
    }
};

TEST_F(HexTextInTheTestPc, ByteAndWordTables) {
    for (const HexCase& c : kCases) {
        if (c.value <= 0xFF) {
            probe->Call(OpByteHex, {c.value});
            EXPECT_EQ(Text(), c.hex) << "ByteHex " << c.value;
        }
        probe->Call(OpWordHex, {c.value});
        EXPECT_EQ(Text(), c.hex) << "WordHex " << c.value;
    }
}

}  // namespace

// Granularity shift, cached-bank seeding, version test and line starts.
#include <gtest/gtest.h>

#include "vesa2/bank_math.h"
#include "vesa2/banked_text.h"
#include "vesa2/vbe_records.h"

namespace {

// Runs tables of inputs through the calculations behind banked drawing: granularity to shift,
// window position to bank, the version check and the byte offset of a text line. The shift that
// the first yields is what the second takes. Outputs are preloaded with 0xEE, so a value that was
// not stored shows.
TEST(BankMath, GranularityShift) {
    struct Case {
        uint16_t granularity;
        uint8_t shift;
    };
    // The expected shift is the smallest that brings granularity << shift to at least 64: 24 needs
    // 2, as 48 falls short and 96 does not; 63 needs 1.
    for (const Case& c : {Case{64, 0}, Case{32, 1}, Case{16, 2}, Case{8, 3}, Case{4, 4}, Case{2, 5}, Case{1, 6},
                          Case{24, 2}, Case{63, 1}, Case{65, 0}, Case{128, 0}, Case{65535, 0}}) {
        uint8_t shift = 0xEE;
        EXPECT_TRUE(GranularityShiftFor(c.granularity, shift)) << c.granularity;
        EXPECT_EQ(shift, c.shift) << c.granularity;
    }
    // Granularity 0 has no shift: the call returns false and leaves the output alone.
    uint8_t shift = 0xEE;
    EXPECT_FALSE(GranularityShiftFor(0, shift));
    EXPECT_EQ(shift, 0xEE);
}

TEST(BankMath, BankAtPositionOnlyForWholeBanks) {
    struct Case {
        uint16_t position;
        uint8_t shift;
        bool known;
        uint8_t bank;
    };
    // A position counts as a bank only if its low shift bits are 0 and the rest fits in 8 bits: 48
    // >> 4 is 3, while 4096 >> 4 is 256.
    const Case cases[] = {
        {0, 0, true, 0},      {0, 4, true, 0},     {7, 0, true, 7},  {255, 0, true, 255},
        {256, 0, false, 0},                                           // beyond bank 255
        {48, 4, true, 3},     {49, 4, false, 0},   {8, 4, false, 0},  // between banks
        {4080, 4, true, 255}, {4096, 4, false, 0}, {64, 6, true, 1}, {96, 6, false, 0},
    };
    for (const Case& c : cases) {
        uint8_t bank = 0xEE;
        EXPECT_EQ(BankAtPosition(c.position, c.shift, bank), c.known) << c.position << " " << int(c.shift);
        if (c.known) EXPECT_EQ(bank, c.bank) << c.position;
    }
}

TEST(BankMath, VersionFrom12) {
    struct Case {
        uint8_t major, minor;
        bool ok;
    };
    // The minor number decides only at major 1, so 0.255 is refused and 2.0 accepted.
    for (const Case& c :
         {Case{0, 9, false}, Case{0, 255, false}, Case{1, 0, false}, Case{1, 1, false}, Case{1, 2, true},
          Case{1, 255, true}, Case{2, 0, true}, Case{3, 0, true}, Case{255, 0, true}}) {
        EXPECT_EQ(VbeVersionAccepted(c.major, c.minor), c.ok) << int(c.major) << "." << int(c.minor);
    }
}

TEST(BankMath, LineStart) {
    struct Case {
        int16_t x;
        uint8_t n;
        uint16_t width;
        uint8_t bytes;
        uint32_t start;
    };
    // With x = -1 the line is centred in cells of 8 pixels: 14 cells in 640 leave 528, half is
    // 264, and 3 bytes each give 792.
    const Case cases[] = {
        {0, 14, 640, 1, 0},
        {10, 14, 640, 3, 30},
        {10, 14, 640, 4, 40},
        {-1, 14, 640, 1, 264},
        {-1, 14, 640, 2, 528},
        {-1, 14, 640, 3, 792},
        {-1, 14, 640, 4, 1056},
        {-1, 14, 641, 1, 264},
        {-1, 14, 641, 2, 528},
        {-1, 14, 641, 3, 793},
        {-1, 14, 641, 4, 1056},
        {-1, 100, 800, 4, 0},
        // Wider than 16-bit products allow: 3 * 30000 and 4 * 15000 exceed 65535.
        {-1, 0, 30000, 3, 45000},
        {-1, 0, 30000, 4, 60000},
        {-1, 1, 40000, 4, 79984},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BankedLineStart(c.x, c.n, c.width, c.bytes), c.start)
            << c.x << " " << int(c.n) << " " << c.width << " " << int(c.bytes);
    }
}

}  // namespace

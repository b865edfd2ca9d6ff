// Host tests of the runtime's pure parts: ShortText, decimal text, the generator.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "rt/number_text.h"
#include "rt/random.h"
#include "rt/short_text.h"

namespace {

std::string Str(const ShortText& t) { return std::string(t.chars, t.length); }

// The length is a single byte, so callers must pass at most 255 characters: a longer string would
// wrap it while the loop kept copying.
ShortText Text(const std::string& s) {
    ShortText t{};
    t.length = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) t.chars[i] = s[i];
    return t;
}

TEST(ShortText, CopyCutsToTheDestinationMaximum) {
    struct Case {
        std::string src;
        uint8_t max;
        std::string want;
    };
    for (const Case& c : {Case{"benchmark", 5, "bench"}, Case{"abc", 10, "abc"}, Case{"abc", 0, ""}, Case{"", 3, ""}}) {
        // The old text is longer than every expected result, so a length or character left over
        // from it would show.
        ShortText dst = Text("previous contents");
        CopyText(dst, c.max, Text(c.src));
        EXPECT_EQ(Str(dst), c.want) << c.src << " max " << int(c.max);
    }
}

TEST(ShortText, ConcatenationIsCutAt255) {
    EXPECT_EQ(Str(ConcatText(Text("Erreur "), Text("VESA"))), "Erreur VESA");
    // 200 + 100 = 300 characters exceed what a length byte can count, so only the first 55 of the
    // second text remain.
    ShortText joined = ConcatText(Text(std::string(200, 'a')), Text(std::string(100, 'b')));
    EXPECT_EQ(Str(joined), std::string(200, 'a') + std::string(55, 'b'));
    ShortText full = ConcatText(Text(std::string(255, 'x')), Text("y"));
    EXPECT_EQ(Str(full), std::string(255, 'x'));
}

TEST(ShortText, DeleteFront) {
    struct Case {
        std::string text;
        uint8_t n;
        std::string want;
    };
    // Deleting 200 from 5 characters must give an empty text; unclamped byte arithmetic would wrap
    // the length to 61.
    for (const Case& c :
         {Case{"hello", 0, "hello"}, Case{"hello", 2, "llo"}, Case{"hello", 5, ""}, Case{"hello", 200, ""}}) {
        ShortText t = Text(c.text);
        DeleteFront(t, c.n);
        EXPECT_EQ(Str(t), c.want) << c.text << " - " << int(c.n);
    }
}

TEST(DecimalText, RightAlignedWithLeadingBlanks) {
    struct Case {
        int32_t value;
        uint8_t width;
        std::string want;
    };
    // The width is a minimum: 12345 in 3 cells keeps all its digits. INT32_MIN needs 11
    // characters, so 12 cells add one blank, and its magnitude has no positive int32_t.
    for (const Case& c :
         {Case{0, 1, "0"}, Case{0, 4, "   0"}, Case{42, 5, "   42"}, Case{-7, 3, " -7"}, Case{12345, 3, "12345"},
          Case{2147483647, 10, "2147483647"}, Case{INT32_MIN, 12, " -2147483648"}}) {
        EXPECT_EQ(Str(DecimalText(c.value, c.width)), c.want) << c.value;
    }
}

TEST(RandomBelow, StaysInRangeAndIsEven) {
    SeedRandom(0x12345678);
    // A bound of 1 leaves 0 as the sole legal result, while 65535 is the largest bound a uint16_t
    // can hold.
    for (uint16_t n : {1, 2, 3, 192, 200, 320, 65535}) {
        for (int i = 0; i < 2000; ++i) ASSERT_LT(RandomBelow(n), n);
    }
    // Chi-square over 3 buckets, as the star speeds are drawn; 13.8 is p = 0.001.
    std::array<int, 3> counts{};
    // Each bucket expects 10000 draws. Counts of 10100, 9900 and 10000 would give 1 + 1 + 0 = 2,
    // well below the limit.
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) ++counts[RandomBelow(3)];
    double chi = 0;
    for (int c : counts) chi += (c - draws / 3.0) * (c - draws / 3.0) / (draws / 3.0);
    EXPECT_LT(chi, 13.8);
}

TEST(RandomBelow, ZeroSeedStillProducesAStream) {
    SeedRandom(0);
    std::array<int, 4> counts{};
    // An even stream puts about 100 draws in each bucket; a generator stuck at one value would
    // leave three of them empty.
    for (int i = 0; i < 400; ++i) ++counts[RandomBelow(4)];
    for (int c : counts) EXPECT_GT(c, 50);
}

TEST(RandomBelow, SameSeedSameSequence) {
    SeedRandom(99);
    std::array<uint16_t, 8> first{};
    for (auto& v : first) v = RandomBelow(320);
    // Seeding again must reset the whole state, including whatever the first eight draws changed.
    SeedRandom(99);
    for (uint16_t v : first) EXPECT_EQ(RandomBelow(320), v);
}

}  // namespace

// The driver's French texts as code page 437 bytes, and the texts it builds.
#include <gtest/gtest.h>

#include <string>

#include "vesa2/vbe_texts.h"

// Run-time conversions in these tests reach it for a character the code page
// lacks; in the driver it is left undefined, so such a text does not build.
static uint32_t LastUnmapped;
// Returning 0 lets the conversion go on, so a test can look at the code point afterwards.
// LastUnmapped is never reset: the test that expects it to be 0 needs every earlier conversion in
// the process to have found its character.
uint8_t Cp437Unmapped(uint32_t code_point) {
    LastUnmapped = code_point;
    return 0;
}

namespace {

// Takes exactly length characters, since the count and not a closing zero marks the end of a
// ShortText.
std::string Str(const ShortText& t) { return std::string(t.chars, t.length); }

// The stored type depends on the size N of the text; loading it into a ShortText lets texts of
// every size be compared as plain strings.
template <unsigned N>
std::string Bytes(const Cp437Text<N>& t) {
    return Str(LoadText(t));
}

// Codes 80h to FFh are 128 characters. They are stored as UTF-8, two or three bytes each, so the
// test has to step by character; Utf8Next moves i past the one it reads.
TEST(Cp437, UpperHalfTableHoldsOneCharacterPerCode) {
    unsigned i = 0, count = 0;
    while (Cp437Upper[i] != 0) {
        Utf8Next(Cp437Upper, i);
        ++count;
    }
    EXPECT_EQ(count, 128u);
}

TEST(Cp437, ConvertsTheCharactersOfTheReports) {
    struct Case {
        uint32_t code_point;
        uint8_t byte;
    };
    // Includes the edges of the mapping: 7Fh, the last code that stands for itself, C7h at the
    // first upper code 80h, and A0h at the last, FFh.
    for (const Case& c :
         {Case{'A', 0x41},    Case{0x7F, 0x7F},   Case{0xC7, 0x80}, Case{0xE9, 0x82}, Case{0xE2, 0x83},
          Case{0xE0, 0x85},   Case{0xE7, 0x87},   Case{0xEA, 0x88}, Case{0xE8, 0x8A}, Case{0xEE, 0x8C},
          Case{0xC9, 0x90},   Case{0xF4, 0x93},   Case{0xFB, 0x96}, Case{0xF9, 0x97}, Case{0x2514, 0xC0},
          Case{0x2500, 0xC4}, Case{0x2588, 0xDB}, Case{0xDF, 0xE1}, Case{0xB5, 0xE6}, Case{0xB0, 0xF8},
          Case{0xA0, 0xFF}}) {
        EXPECT_EQ(Cp437Byte(c.code_point), c.byte) << std::hex << c.code_point;
    }
    // Has to come before the euro sign, which sets LastUnmapped: it shows that every character
    // above was found.
    EXPECT_EQ(LastUnmapped, 0u);
    Cp437Byte(0x20AC);  // the euro sign is not in the code page
    EXPECT_EQ(LastUnmapped, 0x20ACu);
}

TEST(Cp437, StoresLengthAndBytes) {
    // constexpr makes the compiler do this conversion. The first stored byte counts characters
    // after conversion: the corner takes three UTF-8 bytes and the accented letter two, but each
    // becomes a single byte.
    constexpr auto t = Cp437("└> é");
    static_assert(t.bytes[0] == 4, "four characters from seven UTF-8 bytes");
    EXPECT_EQ(Bytes(t), "\xC0> \x82");
    EXPECT_EQ(Bytes(Cp437("")), "");
}

TEST(Cp437, CutsAt255Characters) {
    // The length is a single byte, so 255 is the most it can count. As all the characters are
    // alike, this checks the length of the cut text and that no half of a two-byte character is
    // left.
    constexpr auto t = Cp437(
        "éééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééé"
        "éééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééé"
        "éééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééé");
    EXPECT_EQ(Bytes(t), std::string(255, '\x82'));
}

TEST(VesaTexts, EveryFixedTextInCodePage437) {
    struct Case {
        std::string got, want;
    };
    // A hex escape swallows every hex digit after it, so the literal is split where the next
    // letter is one of a to f: "\x82" "e" is two characters, while "\x82o" needs no split.
    const Case cases[] = {
        {Bytes(ReportError), "Erreur "},
        {Bytes(ReportVesa), "VESA"},
        {Bytes(ReportDuring), " lors de "},
        {Bytes(ReportColon), " :"},
        {Bytes(ReportArrow), "\xC0> "},
        {Bytes(ReportStop), "."},
        {Bytes(ContextModeInfo), "la lecture des informations sur le mode vid\x82o "},
        {Bytes(ContextModeSetup), "l'initialisation du mode vid\x82o "},
        {Bytes(MessageBadModeInfo), "Information sur le mode vid\x82o ou mode vid\x82o incorrect"},
        {Bytes(MessageNoReadable), "Aucune fen\x88tre lisible"},
        {Bytes(MessageNoWriteable),
         "Aucune fen\x88tre \x82"
         "crisible"},
        {Bytes(ContextVbeInfo), "la lecture des information sur le VESA (Video Electronics Standarts Association)"},
        {Bytes(ContextUnit), "l'initialisation de l'unit\x82 Vesa2"},
        {Bytes(MessageOldVersion),
         "Version du VESA 1.2 au minimum demand\x82"
         "e"},
        {Bytes(ContextCurrentMode), "la lecture du mode vid\x82o actuel"},
        {Bytes(ContextSearch), "la recherche d'un mode vid\x82o"},
        {Bytes(MessageBadList), "La liste des modes est incorrecte"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The text is stored whole, although the report has room for only 57 characters of it; cutting
    // is left to the report.
    EXPECT_EQ(Bytes(ContextVbeInfo).size(), 80u);
}

TEST(VesaTexts, ResultWordTexts) {
    struct Case {
        uint16_t result;
        std::string want;
    };
    // High bytes 1 to 3 choose their text whatever the low byte is. A high byte of 0 is not enough
    // for success: 0000h has a text of its own and 00ABh is unknown. Hex that begins with a letter
    // gets a leading 0, hence "0ABh".
    const Case cases[] = {
        {0x004F, "Aucune erreur!"},
        {0x0000, "Erreur=0 ! Si vous lisez ce message, le programme est bogu\x82"},
        {0x014F,
         "Appel de fonction \x82"
         "chou\x82"},
        {0x0100,
         "Appel de fonction \x82"
         "chou\x82"},  // the high byte decides alone
        {0x024F,
         "Fonction non support\x82 par la carte vid\x82o ou l'\x82"
         "cran"},
        {0x02FF,
         "Fonction non support\x82 par la carte vid\x82o ou l'\x82"
         "cran"},
        {0x034F, "Fonction invalide dans ce mode vid\x82o"},
        {0x0A4F, "Erreur VESA inconnue (4Fh)"},  // the low byte is shown
        {0x4F00, "Erreur VESA inconnue (0h)"},   // no VBE: AX comes back as it went
        {0x00AB, "Erreur VESA inconnue (0ABh)"},
        {0xFF4F, "Erreur VESA inconnue (4Fh)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(VbeStatusText(c.result)), c.want) << std::hex << c.result;
}

TEST(VesaTexts, ModeNotFoundWritesPlainDecimals) {
    // The numbers have no padding: 65535 takes five digits, and 0 still prints one.
    EXPECT_EQ(Str(ModeNotFoundText(320, 200, 8)), "Mode vid\x82o (320x200x8) introuvable");
    EXPECT_EQ(Str(ModeNotFoundText(65535, 0, 255)), "Mode vid\x82o (65535x0x255) introuvable");
}

TEST(VesaTexts, ModeContextAppendsTheModeInHex) {
    EXPECT_EQ(Str(ModeContext(LoadText(ContextModeSetup), 0x101)), "l'initialisation du mode vid\x82o 101h");
    // The mode is printed as given, with its two top bits, and gets a leading 0 because C101
    // begins with a letter.
    EXPECT_EQ(Str(ModeContext(LoadText(ContextModeInfo), 0xC101)),
              "la lecture des informations sur le mode vid\x82o 0C101h");
}

}  // namespace

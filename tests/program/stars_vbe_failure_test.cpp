// STARS.COM in the test PC on firmware it refuses: one run for each cause of
// a start-up failure. The report is on the text screen and the program ends
// with exit code 1 having drawn nothing, set no graphics mode, never touched
// the tick vector (its IVT entry is out of bounds for these runs), never
// sounded the speaker and left the key that waited at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/program/stars_fixture.h"
#include "tests/support/cp437_text.h"

namespace {

using testpc::ModeInfo;
using testpc::VbeConfig;

struct FailureCase {
    const char* name;
    std::function<void(VbeConfig&)> firmware;
    const char* context;
    const char* message;
};

ModeInfo Without(ModeInfo m, uint8_t window_a) {
    m.win_a_attributes = window_a;
    return m;
}

// One cause per row of the start-up's failures, in the order they can occur.
const FailureCase kCases[] = {
    {"no VBE", [](VbeConfig& c) { c.present = false; }, "la lecture des information sur le VESA (Video Electronics",
     "Erreur VESA inconnue (0h)"},
    {"VBE 1.1", [](VbeConfig& c) { c.version = 0x0101; }, "l'initialisation de l'unité Vesa2",
     "Version du VESA 1.2 au minimum demandée"},
    {"current mode refused",
     [](VbeConfig& c) {
         c.forced.push_back({0x03, 1, 0x024F});
     },
     "la lecture du mode vidéo actuel", "Fonction non supporté par la carte vidéo ou l'écran"},
    {"active mode without a writeable window",
     [](VbeConfig& c) {
         c.modes[0x0120] = Without(ModeInfo::graphics(640, 480, 8), 0x03);
         c.start_mode = 0x0120;
     },
     "l'initialisation du mode vidéo 120h", "Aucune fenêtre écrisible"},
    {"listed mode refused",
     [](VbeConfig& c) {
         c.mode_list = {0x0100, 0xFFFF};
         c.modes.erase(0x0100);
     },
     "la lecture des informations sur le mode vidéo 100h", "Appel de fonction échoué"},
    {"found mode refused the second time",
     [](VbeConfig& c) {
         c.mode_list = {0x0150, 0xFFFF};
         c.forced.push_back({0x01, 2, 0x034F});
     },
     "la lecture des informations sur le mode vidéo 150h", "Fonction invalide dans ce mode vidéo"},
    {"no 320x200x8",
     [](VbeConfig& c) {
         c.mode_list = {0x0100, 0x0101, 0xFFFF};
     },
     "la recherche d'un mode vidéo", "Mode vidéo (320x200x8) introuvable"},
    {"list without its end",
     [](VbeConfig& c) {
         c.mode_list = std::vector<uint16_t>(32762, 0x0100);
         c.mode_list_place = testpc::ModeListPlace::Far;
         c.mode_list_at = {0x0000, 0x3000};
     },
     "la recherche d'un mode vidéo", "La liste des modes est incorrecte"},
};

TEST_F(StarsRun, EachStartupFailureReportsAndEndsWithNothingElseTouched) {
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        testpc::Scenario s;
        s.start_time = kStartTime;
        s.keys.push_back(testpc::named_key("space", 0.0));
        c.firmware(s.vbe);
        // The tick vector's IVT entry is no longer allowed: any access is a violation.
        s.allowed.erase(std::remove_if(s.allowed.begin(), s.allowed.end(),
                                       [](const testpc::AllowedRange& r) { return r.begin == 0x70; }),
                        s.allowed.end());
        ASSERT_EQ(s.allowed.size(), testpc::default_allowed().size() - 1);
        Start(s);
        RecordDosCalls();
        RunToExit();

        EXPECT_EQ(machine->exit_code(), 1);
        const std::string lines[] = {Cp437("Erreur VESA lors de " + std::string(c.context) + " :"),
                                     Cp437("└> " + std::string(c.message) + ".")};
        for (int row = 0; row < 25; ++row) {
            std::string want = row < 2 ? lines[row] : "";
            EXPECT_EQ(machine->text_row(row), want.append(80 - want.size(), ' ')) << "row " << row;
        }
        EXPECT_EQ(machine->read8(0x451), 3) << "cursor row";

        EXPECT_TRUE(machine->video_stores().empty()) << "drawn in A000h";
        EXPECT_TRUE(machine->vbe().window_moves().empty());
        ASSERT_FALSE(machine->mode_sets().empty());
        for (const testpc::ModeSet& m : machine->mode_sets()) EXPECT_EQ(m.mode, 0x03);
        EXPECT_EQ(machine->vga().mode(), 0x03);
        EXPECT_EQ(machine->vector(0x1C), machine->default_vector(0x1C));
        EXPECT_EQ(
            std::count(dos_calls.begin(), dos_calls.end(), 0x25) + std::count(dos_calls.begin(), dos_calls.end(), 0x35),
            0)
            << "a vector set or read through DOS";
        EXPECT_TRUE(machine->tone_events().empty()) << "the speaker sounded";
        ExpectCleanRun(*machine);
        EXPECT_EQ(BufferedKeys(), std::vector<uint16_t>{0x3920}) << "the key was read";
    }
}

}  // namespace

// Scenario files: values, named keys, the VBE firmware, and the typo guard.
#include <gtest/gtest.h>

#include <stdexcept>

#include "testpc/machine.h"
#include "testpc/scenario.h"
#include "testpc/vbe.h"

using namespace testpc;

namespace {

TEST(Scenario, ParsesEveryField) {
    // Numbers may be written as JSON numbers or, for program_memory here, as a hex string, which
    // JSON has no literal for.
    Scenario s = Scenario::from_json(R"({"cpu_hz": 1000000, "seconds": 3.0, "max_instructions": 99,
        "keys": [{"at": 1.0, "key": "space"}, {"at": 2.5, "ascii": 13, "scan": 28}],
        "start_time": "12:34:56.78", "psp_segment": 8192, "program_memory": "0x6740", "tick_phase": 5, "tick_jitter": 7,
        "tick_seed": 9, "host_call_vector": 241,
        "allowed": [{"begin": 1097, "end": 1098, "access": "r"}]})");
    EXPECT_EQ(s.cpu_hz, 1000000u);
    EXPECT_DOUBLE_EQ(s.seconds, 3.0);
    EXPECT_EQ(s.max_instructions, 99u);
    ASSERT_EQ(s.keys.size(), 2u);
    // The name alone supplies both codes. The second key gives them directly, and both forms end
    // up in the same fields.
    EXPECT_EQ(s.keys[0].scan, 0x39);
    EXPECT_EQ(s.keys[0].ascii, ' ');
    EXPECT_DOUBLE_EQ(s.keys[1].at, 2.5);
    EXPECT_EQ(s.keys[1].scan, 28);
    EXPECT_EQ(s.keys[1].ascii, 13);
    // 12 * 3600 + 34 * 60 + 56.78 seconds after midnight. The tolerance allows for the fraction
    // not being exact in binary.
    EXPECT_NEAR(s.start_time, 45296.78, 1e-9);
    EXPECT_EQ(s.psp_segment, 0x2000);
    EXPECT_EQ(s.program_memory, 0x6740u);
    EXPECT_EQ(s.tick_phase, 5u);
    EXPECT_EQ(s.tick_jitter, 7u);
    EXPECT_EQ(s.tick_seed, 9u);
    EXPECT_EQ(s.host_call_vector, 0xF1);
    ASSERT_EQ(s.allowed.size(), 1u);
    // 1097 is 449h. The access string "r" sets read and leaves write off.
    EXPECT_EQ(s.allowed[0].begin, 0x449u);
    EXPECT_TRUE(s.allowed[0].read);
    EXPECT_FALSE(s.allowed[0].write);
}

TEST(Scenario, DefaultsWhenEmpty) {
    Scenario s = Scenario::from_json("{}");
    EXPECT_EQ(s.cpu_hz, 20000000u);
    EXPECT_EQ(s.psp_segment, 0x1000);
    EXPECT_EQ(s.program_memory, 0x10000u);
    EXPECT_EQ(s.host_call_vector, 0xF0);
    // Leaving out "allowed" gives the default list, not an empty one. Only the sizes are compared.
    EXPECT_EQ(s.allowed.size(), default_allowed().size());
}

TEST(Scenario, RejectsTyposAndBadValues) {
    // Each text must fail on its own. Among the memory sizes, 26440 is not a multiple of 16, 256
    // leaves no room after the PSP, and 90010h from the default segment 1000h would end at A0010h,
    // past A0000h. The quoted "3" shows that seconds takes no string, and the last entry fails on
    // its trailing comma.
    const char* bad[] = {
        R"({"cpu_hx": 1})",
        R"({"keys": [{"at": 1, "kee": "space"}]})",
        R"({"keys": [{"at": 1, "key": "spcae"}]})",
        R"({"keys": [{"key": "space"}]})",
        R"({"keys": [{"at": -1, "key": "space"}]})",
        R"({"keys": [{"at": 1, "scan": 28}]})",
        R"({"start_time": "25:00:00"})",
        R"({"start_time": "12:34"})",
        R"({"psp_segment": 256})",
        R"({"psp_segment": 4097})",
        R"({"program_memory": 26440})",
        R"({"program_memory": 256})",
        R"({"program_memory": "0x90010"})",
        R"({"host_call_vector": 256})",
        R"({"seconds": "3"})",
        R"({"allowed": [{"begin": 2, "end": 1, "access": "r"}]})",
        R"({"allowed": [{"begin": 1, "end": 2, "access": "x"}]})",
        R"({"cpu_hz": 0})",
        R"({"seconds": 1,})",
    };
    // The text is added to the message because the loop would otherwise not show which entry was
    // accepted.
    for (const char* text : bad) EXPECT_THROW(Scenario::from_json(text), std::runtime_error) << text;
}

// Scan codes follow the key's place on the keyboard, not its character: 1 is 02h but 0 is 0Bh.
// They cannot be computed from the ASCII code, so samples from several rows are checked.
TEST(Scenario, NamedKeys) {
    struct Case {
        const char* name;
        uint8_t scan, ascii;
    } cases[] = {{"enter", 0x1C, 0x0D}, {"esc", 0x01, 0x1B}, {"a", 0x1E, 'a'}, {"q", 0x10, 'q'},
                 {"m", 0x32, 'm'},      {"1", 0x02, '1'},    {"0", 0x0B, '0'}};
    for (const auto& c : cases) {
        KeyPress k = named_key(c.name, 0.5);
        EXPECT_EQ(k.scan, c.scan) << c.name;
        EXPECT_EQ(k.ascii, c.ascii) << c.name;
    }
}

TEST(VbeScenario, JsonConfiguresTheFirmware) {
    Scenario s = Scenario::from_json(R"({"vbe": {
        "version": "0x0102", "total_memory": 16,
        "modes": [{"mode": "0x0101", "x": 640, "y": 480, "bpp": 8, "win_granularity": 4,
                   "win_a_attributes": 3, "win_b_attributes": 5, "win_b_segment": "0xA000",
                   "win_func_ptr": {"seg": "0xC000", "off": 16}}],
        "mode_list": [257, 336], "mode_list_at": {"seg": "0x2000", "off": 0},
        "start_mode": "0x0101", "start_mode_flags": "0x4000", "window_b_position": 3,
        "undescribed_result": "0x024F", "forced": [{"function": 1, "call": 2, "ax": 256}]}})");
    const VbeConfig& c = s.vbe;
    EXPECT_EQ(c.version, 0x0102);
    EXPECT_EQ(c.total_memory, 16);
    ASSERT_EQ(c.modes.size(), 1u);
    const ModeInfo& mi = c.modes.at(0x101);
    EXPECT_EQ(mi.win_granularity, 4);
    EXPECT_EQ(mi.win_b_attributes, 5);
    // FarPtr takes the offset first, the reverse of the order in the JSON object.
    EXPECT_EQ(mi.window_function(), (FarPtr{16, 0xC000}));
    // An explicit list is kept exactly as given, here 257 and 336, with no end marker added.
    EXPECT_EQ(c.mode_list, (std::vector<uint16_t>{0x101, 0x150}));
    // An object with seg and off selects the Far placement and also supplies the address.
    EXPECT_EQ(c.mode_list_place, ModeListPlace::Far);
    EXPECT_EQ(c.start_mode_flags, 0x4000);
    ASSERT_EQ(c.forced.size(), 1u);
    EXPECT_EQ(c.forced[0].call, 2u);

    Machine m(s);
    // Building the machine writes the list to guest memory. 2000:0000 is linear 20000h and entries
    // are two bytes, so the second one is at 20002h.
    EXPECT_EQ(m.read16(0x20002), 0x0150);
    EXPECT_EQ(m.vbe().current_mode(), 0x101);
    // Window 1 is window B, which starts at the configured window_b_position.
    EXPECT_EQ(m.vbe().window_position(1), 3);
    // total_memory counts 64 KiB units, so 16 gives a framebuffer of 1 MiB.
    EXPECT_EQ(m.vbe().framebuffer().size(), 16u * 65536);

    // Modes alone are listed in order with the end marker.
    Scenario t = Scenario::from_json(R"({"vbe": {"present": false,
        "modes": [{"mode": 336, "x": 320, "y": 200, "bpp": 8}, {"mode": 257, "x": 640, "y": 480, "bpp": 8}]}})");
    EXPECT_FALSE(t.vbe.present);
    // Without a mode_list, one is made from the modes in file order, not by number: 336 (150h)
    // stays ahead of 257 (101h), and FFFFh ends it. This happens even with present set to false.
    EXPECT_EQ(t.vbe.mode_list, (std::vector<uint16_t>{0x150, 0x101, 0xFFFF}));

    // The typo guard also covers the nested objects. Besides the misspelt name, present must be a
    // boolean and not 1, a mode needs its bpp, and a hex string with a stray letter is refused as
    // a whole instead of being read up to the G.
    const char* bad[] = {
        R"({"vbe": {"versoin": 512}})",
        R"({"vbe": {"present": 1}})",
        R"({"vbe": {"modes": [{"mode": 257, "x": 640, "y": 480}]}})",
        R"({"vbe": {"mode_list_at": "ram"}})",
        R"({"vbe": {"start_mode": "0x10G"}})",
        R"({"vbe": {"start_mode_flags": 1}})",
        R"({"vbe": {"forced": [{"function": 2, "ax": 0}]}})",
    };
    for (const char* text : bad) EXPECT_THROW(Scenario::from_json(text), std::runtime_error) << text;
}

}  // namespace

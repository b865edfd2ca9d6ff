// Scenario files: values, named keys, and the typo guard.
#include <gtest/gtest.h>

#include <stdexcept>

#include "testpc/scenario.h"

using namespace testpc;

namespace {

TEST(Scenario, ParsesEveryField) {
    Scenario s = Scenario::from_json(R"({"cpu_hz": 1000000, "seconds": 3.0, "max_instructions": 99,
        "keys": [{"at": 1.0, "key": "space"}, {"at": 2.5, "ascii": 13, "scan": 28}],
        "start_time": "12:34:56.78", "psp_segment": 8192, "tick_phase": 5, "tick_jitter": 7,
        "tick_seed": 9, "host_call_vector": 241,
        "allowed": [{"begin": 1097, "end": 1098, "access": "r"}]})");
    EXPECT_EQ(s.cpu_hz, 1000000u);
    EXPECT_DOUBLE_EQ(s.seconds, 3.0);
    EXPECT_EQ(s.max_instructions, 99u);
    ASSERT_EQ(s.keys.size(), 2u);
    EXPECT_EQ(s.keys[0].scan, 0x39);
    EXPECT_EQ(s.keys[0].ascii, ' ');
    EXPECT_DOUBLE_EQ(s.keys[1].at, 2.5);
    EXPECT_EQ(s.keys[1].scan, 28);
    EXPECT_EQ(s.keys[1].ascii, 13);
    EXPECT_NEAR(s.start_time, 45296.78, 1e-9);
    EXPECT_EQ(s.psp_segment, 0x2000);
    EXPECT_EQ(s.tick_phase, 5u);
    EXPECT_EQ(s.tick_jitter, 7u);
    EXPECT_EQ(s.tick_seed, 9u);
    EXPECT_EQ(s.host_call_vector, 0xF1);
    ASSERT_EQ(s.allowed.size(), 1u);
    EXPECT_EQ(s.allowed[0].begin, 0x449u);
    EXPECT_TRUE(s.allowed[0].read);
    EXPECT_FALSE(s.allowed[0].write);
}

TEST(Scenario, DefaultsWhenEmpty) {
    Scenario s = Scenario::from_json("{}");
    EXPECT_EQ(s.cpu_hz, 20000000u);
    EXPECT_EQ(s.psp_segment, 0x1000);
    EXPECT_EQ(s.host_call_vector, 0xF0);
    EXPECT_EQ(s.allowed.size(), default_allowed().size());
}

TEST(Scenario, RejectsTyposAndBadValues) {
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
        R"({"host_call_vector": 256})",
        R"({"seconds": "3"})",
        R"({"allowed": [{"begin": 2, "end": 1, "access": "r"}]})",
        R"({"allowed": [{"begin": 1, "end": 2, "access": "x"}]})",
        R"({"cpu_hz": 0})",
        R"({"seconds": 1,})",
    };
    for (const char* text : bad) EXPECT_THROW(Scenario::from_json(text), std::runtime_error) << text;
}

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

}  // namespace

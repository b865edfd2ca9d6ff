// STARS.COM in the test PC given memory blocks of several sizes by DOS. What
// it needs is its image, zeroed data and stack, up to StackTop (rt/com.ld),
// counted from the PSP. Short of that it says so through DOS and ends with
// exit code 8 having set no mode, touched no vector and written nothing past
// its image; from that need up it runs as in the whole segment, its stack
// inside the need.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/program/stars_fixture.h"

namespace {

// The block's size: bytes, or bytes added to the need or to the smallest
// block DOS loads the image in (PSP, image, the word a near return pops).
enum class From { Zero, Need, SmallestLoad };
struct MemoryCase {
    const char* name;
    From from;
    int32_t bytes;
    uint16_t psp;
};

uint64_t Digest(const std::vector<testpc::VideoStore>& stores) {
    uint64_t h = 1469598103934665603ull;
    for (const testpc::VideoStore& v : stores) {
        for (uint64_t x : {v.instruction, uint64_t(v.offset), uint64_t(v.value), uint64_t(v.size)}) {
            h = (h ^ x) * 1099511628211ull;
        }
    }
    return h;
}

class StarsMemory : public StarsRun {
protected:
    void SetUp() override {
        const testpc::Symbols sym = testpc::Symbols::load(STARS_ELF);
        need = sym.offset("StackTop");
        bss_end = sym.offset("BssEnd");
        uint32_t image = uint32_t(std::ifstream(STARS_COM, std::ios::binary | std::ios::ate).tellg());
        smallest = (0x100 + image + 2 + 15) & ~15u;
    }

    uint32_t Bytes(const MemoryCase& c) const {
        const uint32_t base[] = {0, need, smallest};
        return uint32_t(int32_t(base[int(c.from)]) + c.bytes);
    }

    // Loads with the block of the case; keeps the segment as loaded, and
    // records the DOS functions called.
    void StartWith(testpc::Scenario s, const MemoryCase& c) {
        s.program_memory = Bytes(c);
        s.psp_segment = c.psp;
        Start(s);
        machine->set_text_log(true);
        loaded = machine->read_bytes(machine->program(0), 0x10000);
        RecordDosCalls();
    }

    // Offsets from `from` to the segment's end whose bytes changed since the load.
    std::vector<uint32_t> ChangedFrom(uint32_t from) const {
        std::vector<uint8_t> now = machine->read_bytes(machine->program(0), 0x10000);
        std::vector<uint32_t> changed;
        for (uint32_t o = from; o < 0x10000; ++o) {
            if (now[o] != loaded[o]) changed.push_back(o);
        }
        return changed;
    }

    uint16_t need = 0;
    uint32_t bss_end = 0, smallest = 0;
    std::vector<uint8_t> loaded;
};

TEST_F(StarsMemory, NeedIsImageDataAndStackInWholeParagraphs) {
    EXPECT_EQ(need % 16, 0);
    EXPECT_GE(need, bss_end + 0x2000) << "less than 8 KiB of stack";
    EXPECT_LT(need, bss_end + 0x2010);
}

// The deepest the stack goes, on the runs that go deepest (the fatal
// reports, whose texts are passed by value, and a whole run), stays well
// inside the stack: below it are the program's data. The stack is marked
// before the run, so that a store of a value equal to the old byte still
// shows.
TEST_F(StarsMemory, StackUseStaysWellInsideTheStack) {
    struct Case {
        const char* name;
        std::function<void(testpc::Scenario&)> set;
    };
    const Case cases[] = {
        {"a whole run", [](testpc::Scenario&) {}},
        {"no VBE", [](testpc::Scenario& s) { s.vbe.present = false; }},
        {"VBE 1.1", [](testpc::Scenario& s) { s.vbe.version = 0x0101; }},
        {"no 320x200x8 mode",
         [](testpc::Scenario& s) {
             s.vbe.mode_list = {0x0101, 0xFFFF};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testpc::Scenario s = TwoKeys(0.2, 3.6, 2000000);
        c.set(s);
        Start(s);
        const std::vector<uint8_t> mark(need - bss_end, 0x5A);
        machine->write_bytes(machine->program(bss_end), mark.data(), mark.size());
        RunToExit();
        std::vector<uint8_t> after = machine->read_bytes(machine->program(bss_end), need - bss_end);
        uint32_t used = 0;
        for (uint32_t o = 0; o < after.size(); ++o) {
            if (after[o] != 0x5A) {
                used = uint32_t(after.size()) - o;
                break;
            }
        }
        std::printf("  %s: %u bytes of stack used of %u\n", c.name, used, need - bss_end);
        EXPECT_GT(used, 0u) << "the stack was not used at all";
        EXPECT_LT(used, (need - bss_end) / 2) << "less than half the stack left";
    }
}

// Below the need: one line through DOS, exit code 8, and nothing else.
TEST_F(StarsMemory, ShortBlockEndsWithOneLineAndExitCode8) {
    const MemoryCase cases[] = {
        {"one paragraph short", From::Need, -16, 0x1000},
        {"one paragraph short, loaded high", From::Need, -16, 0x9000},
        {"the smallest block DOS loads it in", From::SmallestLoad, 0, 0x1000},
        {"16 KiB: the zeroed data would cross the next block's header", From::Zero, 0x4000, 0x1000},
        {"22,368 bytes: the stack would run into the data", From::Zero, 22368, 0x1000},
        {"23,392 bytes: a stack of only a kilobyte", From::Zero, 23392, 0x1000},
    };
    const std::string line = "Not enough memory for this program (needs " + std::to_string(need) + " bytes).\r\n";
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(Bytes(c), need);
        testpc::Scenario s;
        s.keys.push_back(testpc::named_key("space", 0.0));
        StartWith(s, c);
        ASSERT_EQ(machine->read16(machine->program(2)), c.psp + Bytes(c) / 16) << "the block as the PSP says";
        RunToExit();

        EXPECT_EQ(machine->exit_code(), 8);
        EXPECT_EQ(machine->dos_output(), line);
        EXPECT_EQ(dos_calls, (std::vector<uint8_t>{0x09, 0x09, 0x4C}));
        EXPECT_TRUE(machine->mode_sets().empty()) << "a mode was set";
        for (int n = 0; n < 256; ++n) {
            EXPECT_EQ(machine->vector(uint8_t(n)), machine->default_vector(uint8_t(n))) << "vector " << n;
        }
        EXPECT_TRUE(machine->text_stores().empty()) << "written to the screen";
        EXPECT_TRUE(machine->video_stores().empty());
        EXPECT_TRUE(machine->tone_events().empty());
        EXPECT_EQ(ChangedFrom(0x100 + uint32_t(machine->image_size())), std::vector<uint32_t>{})
            << "written past the image";
        ExpectCleanRun(*machine);
        EXPECT_EQ(BufferedKeys(), std::vector<uint16_t>{0x3920}) << "the key was read";
    }
}

// From the need up, the run is the one of the whole segment, store for store,
// and nothing above the need is ever written.
TEST_F(StarsMemory, FromTheNeedUpTheRunIsTheWholeSegmentsOne) {
    const MemoryCase cases[] = {
        {"the whole segment", From::Zero, 0x10000, 0x1000},
        {"exactly the need", From::Need, 0, 0x1000},
        {"exactly the need, loaded high", From::Need, 0, 0x9000},
        {"between the need and 64 KiB", From::Zero, 0xC000, 0x1000},
        {"all memory up to 9FFFh", From::Zero, 0x9FFF0 - 0x10000, 0x1000},
    };
    const testpc::Scenario s = TwoKeys(0.2, 3.6, 2000000);
    uint64_t reference = 0, end = 0;
    std::vector<testpc::ToneEvent> tones;
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(Bytes(c), need);
        StartWith(s, c);
        RunToExit();
        ExpectCleanEnd();
        EXPECT_EQ(ChangedFrom(need), std::vector<uint32_t>{}) << "written above the need";
        EXPECT_FALSE(machine->tone_events().empty()) << "no report clicked";
        EXPECT_GT(machine->video_stores().size(), 500u * 1000) << "not the passes of a measured run";
        if (&c == &cases[0]) {
            reference = Digest(machine->video_stores());
            end = machine->instructions();
            tones = machine->tone_events();
            continue;
        }
        EXPECT_EQ(Digest(machine->video_stores()), reference) << "drawn otherwise";
        EXPECT_EQ(machine->instructions(), end);
        EXPECT_EQ(machine->tone_events().size(), tones.size());
    }
}

}  // namespace

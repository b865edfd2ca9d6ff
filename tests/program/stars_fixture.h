// STARS.COM loaded into a test PC, with the helpers the whole-program tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "harness/stars_screen.h"
#include "testpc/machine.h"
#include "testpc/symbols.h"
#include "testpc/vga.h"
#include "tests/program/star_model.h"
#include "tests/support/clean_run.h"

// 12:34:56.78, as DOS reports it: hours, minutes, seconds, hundredths.
constexpr double kStartTime = 12 * 3600 + 34 * 60 + 56.78;
constexpr uint32_t kDosTime = 12u << 24 | 34u << 16 | 56u << 8 | 78u;

// The first key ends the paced run, the second the measured run.
inline testpc::Scenario TwoKeys(double first, double second, uint64_t cpu_hz = 20000000) {
    testpc::Scenario s;
    s.cpu_hz = cpu_hz;
    s.start_time = kStartTime;
    s.seconds = second + 5;
    s.keys.push_back(testpc::named_key(stars_screen::kScenarioKeys[0], first));
    s.keys.push_back(testpc::named_key(stars_screen::kScenarioKeys[1], second));
    return s;
}

class StarsRun : public ::testing::Test {
protected:
    void Start(const testpc::Scenario& s) {
        machine = std::make_unique<testpc::Machine>(s);
        symbols = testpc::Symbols::load(STARS_ELF);
        machine->load_com(STARS_COM);
        machine->set_video_log(true);
    }

    void RunToExit() {
        testpc::RunResult r = machine->run();
        ASSERT_EQ(r.reason, testpc::StopReason::Exited) << testpc::to_string(r.reason) << " " << r.detail;
    }

    // Up to the end of the paced run, when the meter has hooked the tick.
    void RunToMeterStart() {
        uint8_t tick = 0x1C;
        testpc::RunResult r =
            machine->run_until([tick](testpc::Machine& m) { return m.vector(tick) != m.default_vector(tick); }, 100);
        ASSERT_EQ(r.reason, testpc::StopReason::Condition) << testpc::to_string(r.reason) << " " << r.detail;
    }

    // From now on records AH of every INT 21h in dos_calls; DOS still serves it.
    void RecordDosCalls() {
        dos_calls.clear();
        machine->add_service(0x21, [this](testpc::Machine& m) {
            dos_calls.push_back(static_cast<uint8_t>(m.reg(testpc::Reg::EAX) >> 8));
            return false;  // recorded only
        });
    }

    uint32_t Address(const char* symbol) const { return machine->program(symbols.offset(symbol)); }

    // Exit code 0 in text mode, after mode 13h, with nothing touched it should not.
    void ExpectCleanEnd() {
        EXPECT_EQ(machine->exit_code(), 0);
        ASSERT_EQ(machine->mode_sets().size(), 2u);
        EXPECT_EQ(machine->mode_sets()[0].mode, 0x13);
        EXPECT_EQ(machine->mode_sets()[1].mode, 0x03);
        EXPECT_EQ(machine->vga().mode(), 0x03);
        ExpectCleanRun(*machine);
    }

    // The keys still in the BIOS buffer, oldest first.
    std::vector<uint16_t> BufferedKeys() {
        std::vector<uint16_t> keys;
        uint16_t head = machine->read16(0x41A), tail = machine->read16(0x41C);
        while (head != tail) {
            keys.push_back(machine->read16(0x400 + head));
            head = head + 2 == 0x3E ? 0x1E : head + 2;
        }
        return keys;
    }

    // The byte stores of the paced run: all before the clear's doubleword stores.
    std::vector<testpc::VideoStore> PacedStores() {
        std::vector<testpc::VideoStore> out;
        for (const testpc::VideoStore& v : machine->video_stores()) {
            if (v.size != 1) break;
            out.push_back(v);
        }
        return out;
    }

    static std::vector<std::vector<testpc::VideoStore>> SplitPasses(const std::vector<testpc::VideoStore>& stores) {
        EXPECT_EQ(stores.size() % 1000, 0u) << "a pass was cut short";
        std::vector<std::vector<testpc::VideoStore>> passes;
        for (size_t i = 0; i + 1000 <= stores.size(); i += 1000) {
            passes.emplace_back(stores.begin() + i, stores.begin() + i + 1000);
        }
        return passes;
    }

    uint64_t FrameOf(uint64_t instruction) const {
        uint64_t f = 0;
        while (machine->vga().retrace_start(f + 1) <= instruction) ++f;
        return f;
    }

    std::unique_ptr<testpc::Machine> machine;
    testpc::Symbols symbols;
    std::vector<uint8_t> dos_calls;
};

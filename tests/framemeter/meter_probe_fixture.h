// The probe in a test PC, with readers of the frame-rate meter's state by
// symbol; every start records the DOS calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "testpc/machine.h"
#include "testpc/vga.h"
#include "tests/probe/probe_ops_meter.h"
#include "tests/probe/probe_test.h"
#include "tests/support/machine_reads.h"

namespace meter_test {

using testpc::Machine;

const std::string kPlaceholder = "?????????? fps";

// Palette fixture: every entry mid grey but one brightest and one darkest,
// neither of them 0 nor 255, so a colour taken from elsewhere shows.
constexpr uint8_t kBrightest = 77, kDarkest = 13;

// One draw of the 14 opaque cells: a store a pixel.
constexpr size_t kStoresPerDraw = 14 * 64;

// AH of DOS's set-vector call, as counted in dos_calls.
constexpr uint8_t kDosSetVector = 0x25;

// Ticks come every 1/18.2 s of emulated time; at 2 MHz a tick period is
// about 110000 instructions, which keeps runs of many ticks quick.
inline testpc::Scenario TickScenario() {
    testpc::Scenario s;
    s.cpu_hz = 2000000;
    s.seconds = 30;
    return s;
}

// Only the ticks a test raises itself (Machine::raise_tick_at): the periodic
// ones would come long after any of these runs ends.
inline testpc::Scenario RaisedTicksOnly() {
    testpc::Scenario s;
    s.tick_phase = 1000000000000ull;
    return s;
}

class MeterProbe : public ProbeTest {
protected:
    void Start(const testpc::Scenario& s = testpc::Scenario()) {
        ProbeTest::Start(s);
        RecordDosCalls();
    }

    // A fresh machine in mode 13h with the palette fixture.
    void StartIn13(const testpc::Scenario& s = testpc::Scenario()) {
        Start(s);
        probe->Call(OpEnterMode13);
        SetPalette(kBrightest, kDarkest);
    }

    void MeterStart(int16_t x, int16_t y, bool always) {
        probe->Call(OpMeterStart, {static_cast<uint16_t>(x), static_cast<uint16_t>(y), always ? 1u : 0u});
    }

    void SetPalette(uint8_t brightest, uint8_t darkest) {
        for (int i = 0; i < 256; ++i) machine->vga().set_dac(static_cast<uint8_t>(i), {30, 30, 30});
        machine->vga().set_dac(brightest, {63, 63, 63});
        machine->vga().set_dac(darkest, {0, 0, 0});
    }

    uint32_t At(const char* symbol) const { return probe->Address(symbol); }
    uint8_t U8(const char* symbol) const { return machine->read8(At(symbol)); }
    uint16_t U16(const char* symbol) const { return machine->read16(At(symbol)); }
    int16_t S16(const char* symbol) const { return static_cast<int16_t>(U16(symbol)); }
    int32_t S32(const char* symbol) const { return static_cast<int32_t>(machine->read32(At(symbol))); }
    uint32_t U32(const char* symbol) const { return machine->read32(At(symbol)); }
    uint64_t U64(const char* symbol) const {
        return machine->read32(At(symbol)) | static_cast<uint64_t>(machine->read32(At(symbol) + 4)) << 32;
    }
    testpc::FarPtr Far(const char* symbol) const {
        return testpc::FarPtr{machine->read16(At(symbol)), machine->read16(At(symbol) + 2)};
    }
    std::string MeterText() const { return ReadShortText(*machine, At("MeterText")); }

    // The meter's entry as a vector: the probe runs with CS = its PSP.
    testpc::FarPtr Entry() const {
        return testpc::FarPtr{static_cast<uint16_t>(At("MeterTickEntry") - machine->program(0)),
                              machine->psp_segment()};
    }

    // Where the CPU stands: CS:IP.
    testpc::FarPtr Position() const {
        return testpc::FarPtr{machine->ip(), static_cast<uint16_t>(machine->reg(testpc::Reg::CS))};
    }

    // A field of the meter's state as its width gives it.
    int32_t Field(const char* symbol, unsigned bytes) const {
        return bytes == 1 ? U8(symbol) : bytes == 2 ? S16(symbol) : S32(symbol);
    }

    // Logs the port accesses from now on.
    void LogPorts() {
        machine->clear_port_log();
        machine->set_port_log(true);
    }
};

}  // namespace meter_test

// Host side of the probe: loads PROBE.COM into a test PC and calls library
// operations in it, one request at a time.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "testpc/machine.h"
#include "testpc/symbols.h"
#include "tests/probe/probe_ops.h"
#include "tests/probe/probe_ops_text.h"
#include "tests/probe/probe_ops_vesa2.h"

class ProbeClient {
public:
    // Loads the probe and runs its start-up up to the first request.
    ProbeClient(testpc::Machine& machine, const std::string& com_path);

    // Runs one operation; fails the test (throws) unless the probe asks for the
    // next request afterwards.
    std::array<uint32_t, 4> Call(uint16_t op, std::initializer_list<uint32_t> args = {});
    std::array<uint32_t, 4> CallText(uint16_t op, const std::string& text, std::initializer_list<uint32_t> args = {});
    uint32_t Result(uint16_t op, std::initializer_list<uint32_t> args = {}) { return Call(op, args)[0]; }

    // Call in two halves, for a test that runs the machine itself between
    // them (step by step, or up to a tick it raised): Post leaves the request
    // for the probe's next run, Finish runs on to the next request and reads
    // the results. Results alone reads them once the test has run the machine
    // up to the next request itself.
    void Post(uint16_t op, std::initializer_list<uint32_t> args = {});
    std::array<uint32_t, 4> Finish();
    std::array<uint32_t, 4> Results() const;

    testpc::Machine& machine() { return machine_; }
    // Linear address of a symbol of the probe program.
    uint32_t Address(const std::string& symbol) const;

private:
    void Resume();

    testpc::Machine& machine_;
    testpc::Symbols symbols_;
    uint32_t block_;
};

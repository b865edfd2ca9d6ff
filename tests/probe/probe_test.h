// The fixture of the tests that call the library through the probe: a test
// PC with PROBE.COM loaded. Start() gives a fresh one; the machine it
// replaces, and the last one when the test ends, must have run clean (a
// failure names the run by the count of Start calls, as a loop over cases
// checks each case's run only when the next one starts).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "testpc/machine.h"
#include "tests/probe/probe_client.h"
#include "tests/support/clean_run.h"

class ProbeTest : public ::testing::Test {
protected:
    void Start(const testpc::Scenario& s = testpc::Scenario());
    void TearDown() override;

    // From now on records AH of every INT 21h in dos_calls; DOS still serves it.
    void RecordDosCalls();

    std::unique_ptr<testpc::Machine> machine;
    std::unique_ptr<ProbeClient> probe;
    std::vector<uint8_t> dos_calls;
    UnknownServices unknown_services = UnknownServices::Fail;

private:
    void EndRun();

    int starts_ = 0;
};

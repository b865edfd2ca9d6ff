/*
 * Start and TearDown both end a run through EndRun, which checks the machine, if any, before
 * discarding it.
 */
#include "tests/probe/probe_test.h"

#include <string>

void ProbeTest::Start(const testpc::Scenario& s) {
    EndRun();
    ++starts_;
    machine = std::make_unique<testpc::Machine>(s);
    probe = std::make_unique<ProbeClient>(*machine, PROBE_COM);
}

void ProbeTest::TearDown() { EndRun(); }

void ProbeTest::EndRun() {
    if (machine) {
        SCOPED_TRACE("the run of Start() call " + std::to_string(starts_));
        ExpectCleanRun(*machine, unknown_services);
    }
    // The probe was built on *machine, so it goes first.
    probe.reset();
    machine.reset();
    dos_calls.clear();
}

// The hook sits on the current machine: call again after each Start.
void ProbeTest::RecordDosCalls() {
    machine->add_service(0x21, [this](testpc::Machine& m) {
        dos_calls.push_back(static_cast<uint8_t>(m.reg(testpc::Reg::EAX) >> 8));
        return false;  // recorded only
    });
}

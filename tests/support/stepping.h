// Running the test PC one instruction at a time, for checks that must hold
// at every instruction boundary of a routine, not only at its end.
#pragma once

#include <cstdint>
#include <vector>

#include "testpc/machine.h"

// Where the CPU stands at one boundary, and its flags there.
struct Boundary {
    uint64_t instruction = 0;  // instructions run so far
    uint16_t cs = 0, ip = 0;
    uint32_t eflags = 0;
};

// Runs one instruction at a time until the program calls the host (the
// probe asking for its next request); the boundary after each instruction.
// Adds a test failure when it stops otherwise or takes more than max_steps.
std::vector<Boundary> StepToHostCall(testpc::Machine& m, uint64_t max_steps);

// A test failure for the first boundary with interrupts disabled.
void ExpectInterruptsEnabledThroughout(const std::vector<Boundary>& steps);

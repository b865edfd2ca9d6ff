/*
 * Records the CPU's position and flags after each single step, then lets a check go through that
 * list.
 */
#include "tests/support/stepping.h"

#include <gtest/gtest.h>

std::vector<Boundary> StepToHostCall(testpc::Machine& m, uint64_t max_steps) {
    std::vector<Boundary> steps;
    for (uint64_t n = 0; n < max_steps; ++n) {
        testpc::RunResult r = m.run(1);
        // Recorded before the stop reason is looked at, so the last boundary is in the list too.
        steps.push_back(
            {m.instructions(), static_cast<uint16_t>(m.reg(testpc::Reg::CS)), m.ip(), m.reg(testpc::Reg::EFLAGS)});
        if (r.reason == testpc::StopReason::HostCall) return steps;
        // Limit is the normal end of a one-instruction run.
        if (r.reason != testpc::StopReason::Limit) {
            ADD_FAILURE() << "stopped stepping: " << testpc::to_string(r.reason) << " " << r.detail;
            return steps;
        }
    }
    ADD_FAILURE() << "no host call within " << max_steps << " instructions";
    return steps;
}

void ExpectInterruptsEnabledThroughout(const std::vector<Boundary>& steps) {
    // An empty list would otherwise pass without checking anything.
    ASSERT_FALSE(steps.empty());
    for (const Boundary& b : steps) {
        ASSERT_TRUE(b.eflags & testpc::kFlagIF)
            << "interrupts disabled after instruction " << b.instruction << ", at " << std::hex << b.cs << ":" << b.ip;
    }
}

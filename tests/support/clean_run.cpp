/*
 * Turns what the machine logged during a run into test failures, quoting the first entry of each
 * log.
 */
#include "tests/support/clean_run.h"

#include <gtest/gtest.h>

void ExpectCleanRun(const testpc::Machine& m, UnknownServices unknown) {
    // The message is evaluated only on failure, when entry 0 exists.
    EXPECT_TRUE(m.violations().empty()) << "stray access at " << std::hex << m.violations()[0].address;
    if (unknown == UnknownServices::Fail) {
        EXPECT_TRUE(m.unknown_services().empty())
            << "unknown service: INT " << std::hex << int(m.unknown_services()[0].vector) << "h AX "
            << (m.unknown_services()[0].eax & 0xFFFF) << "h";
    }
}

// The end every run in the test PC must reach: nothing touched outside what
// the program may touch, and no firmware or DOS service the test PC lacks.
#pragma once

#include "testpc/machine.h"

// Whether a call of a service the test PC does not know fails the run.
enum class UnknownServices { Fail, Allowed };

// Adds a test failure for each rule the run broke.
void ExpectCleanRun(const testpc::Machine& m, UnknownServices unknown = UnknownServices::Fail);

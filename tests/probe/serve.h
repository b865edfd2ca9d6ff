// One request server per library area; each returns false for a code it lacks.
#pragma once
#include "tests/probe/probe_ops.h"

bool ServePc(ProbeBlock& r);

// Counting events of a log (their instruction counts, in order) between two
// moments of a run.
#pragma once

#include <cstdint>
#include <vector>

#include "harness/loop_watch.h"  // CountIn: the events at `from` or later and before `to`

// The events in each span from one bound to the next, the first from `from`
// to bounds[0]: as many counts as bounds.
std::vector<uint32_t> CountsBetween(const std::vector<uint64_t>& events, uint64_t from,
                                    const std::vector<uint64_t>& bounds);

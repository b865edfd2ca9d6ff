/*
 * Walks the bounds in order, counting one span at a time.
 */
#include "tests/support/event_counts.h"

std::vector<uint32_t> CountsBetween(const std::vector<uint64_t>& events, uint64_t from,
                                    const std::vector<uint64_t>& bounds) {
    std::vector<uint32_t> counts;
    for (uint64_t to : bounds) {
        counts.push_back(static_cast<uint32_t>(CountIn(events, from, to)));
        // An event exactly on a bound counts in the later span.
        from = to;
    }
    return counts;
}

#include "tests/support/event_counts.h"

#include <algorithm>

uint32_t CountIn(const std::vector<uint64_t>& events, uint64_t from, uint64_t to) {
    return static_cast<uint32_t>(std::lower_bound(events.begin(), events.end(), to) -
                                 std::lower_bound(events.begin(), events.end(), from));
}

std::vector<uint32_t> CountsBetween(const std::vector<uint64_t>& events, uint64_t from,
                                    const std::vector<uint64_t>& bounds) {
    std::vector<uint32_t> counts;
    for (uint64_t to : bounds) {
        counts.push_back(CountIn(events, from, to));
        from = to;
    }
    return counts;
}

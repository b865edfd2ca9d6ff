// When IRQ0 is raised: tick k at k * 65536 / 1193182 s of emulated time,
// plus the scenario's phase and 0 to jitter instructions drawn from its
// seed, and any further tick a test raises at an exact instruction count.
// The request line holds one tick: one raised while another is still
// pending is lost.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>

namespace testpc {

class TickTimer {
public:
    TickTimer(uint64_t cpu_hz, uint64_t phase, uint64_t jitter, uint64_t seed);

    uint64_t tick_time(uint64_t k) const;  // instruction count of tick k (k >= 1)
    // One more tick, raised when the instruction count reaches `instruction`:
    // at the boundary before the instruction of that number, counted from 0
    // (at once when that is past).
    void raise_at(uint64_t instruction) { extra_.insert(instruction); }
    uint64_t next_at() const { return extra_.empty() ? next_at_ : std::min(next_at_, *extra_.begin()); }
    // Raises every tick due by instruction `now`.
    void raise_due(uint64_t now);
    bool pending() const { return pending_; }
    void deliver();  // the pending tick enters the CPU

    uint64_t raised() const { return raised_; }
    uint64_t delivered() const { return delivered_; }
    uint64_t lost() const { return lost_; }

private:
    void raise();

    uint64_t hz_, phase_, jitter_, seed_;
    uint64_t next_k_ = 1;
    uint64_t next_at_ = 0;
    std::multiset<uint64_t> extra_;  // raised by raise_at, not yet due
    bool pending_ = false;
    uint64_t raised_ = 0, delivered_ = 0, lost_ = 0;
};

}  // namespace testpc

// When IRQ0 is raised: tick k at k * 65536 / 1193182 s of emulated time,
// plus the scenario's phase and 0 to jitter instructions drawn from its
// seed. The request line holds one tick: one raised while another is still
// pending is lost.
#pragma once

#include <cstdint>

namespace testpc {

class TickTimer {
public:
    TickTimer(uint64_t cpu_hz, uint64_t phase, uint64_t jitter, uint64_t seed);

    uint64_t tick_time(uint64_t k) const;   // instruction count of tick k (k >= 1)
    uint64_t next_at() const { return next_at_; }
    // Raises every tick due by instruction `now`.
    void raise_due(uint64_t now);
    bool pending() const { return pending_; }
    void deliver();   // the pending tick enters the CPU

    uint64_t raised() const { return raised_; }
    uint64_t delivered() const { return delivered_; }
    uint64_t lost() const { return lost_; }

private:
    uint64_t hz_, phase_, jitter_, seed_;
    uint64_t next_k_ = 1;
    uint64_t next_at_ = 0;
    bool pending_ = false;
    uint64_t raised_ = 0, delivered_ = 0, lost_ = 0;
};

}  // namespace testpc

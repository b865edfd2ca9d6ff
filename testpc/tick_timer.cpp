/*
 * Derives each tick's time from its number and the seed, so equal settings repeat the same run,
 * and turns due ticks into a request line that holds one.
 */
#include "testpc/tick_timer.h"

#include <algorithm>

namespace testpc {

namespace {

uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

TickTimer::TickTimer(uint64_t cpu_hz, uint64_t phase, uint64_t jitter, uint64_t seed)
    : hz_(cpu_hz), phase_(phase), jitter_(jitter), seed_(seed) {
    next_at_ = tick_time(1);
}

uint64_t TickTimer::tick_time(uint64_t k) const {
    // Computed from k rather than summed, so rounding does not build up; 128 bits keep the product
    // from overflowing.
    unsigned __int128 base = (unsigned __int128)k * hz_ * 65536u / 1193182u;
    uint64_t t = phase_ + uint64_t(base);
    if (jitter_) t += splitmix(seed_ * 0x100000001B3ull ^ k) % (jitter_ + 1);
    return t;
}

void TickTimer::raise() {
    raised_++;
    if (pending_) lost_++;
    pending_ = true;
}

// If one call finds three ticks due and none pending, the first becomes pending and two count as
// lost.
void TickTimer::raise_due(uint64_t now) {
    while (next_at_ <= now) {
        raise();
        next_k_++;
        // Jitter may not put a tick before the one that came first.
        next_at_ = std::max(tick_time(next_k_), next_at_ + 1);
    }
    while (!extra_.empty() && *extra_.begin() <= now) {
        raise();
        extra_.erase(extra_.begin());
    }
}

void TickTimer::deliver() {
    pending_ = false;
    delivered_++;
}

}  // namespace testpc

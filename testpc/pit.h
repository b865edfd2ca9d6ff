// Programmable interval timer (ports 40h-43h) with the speaker gate at port
// 61h, and the interrupt controller's command/mask ports (20h, 21h).
// Channel 0's rate is fixed at the power-on 65536 divisor: the machine
// schedules IRQ0 itself; writes to it are kept but do not change the rate.
#pragma once

#include <cstdint>
#include <vector>

#include "testpc/devices.h"
#include "testpc/machine.h"

namespace testpc {

constexpr double kPitHz = 1193182.0;

class Pit : public PortDevice {
public:
    explicit Pit(const Clock& clock);

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;

    const std::vector<ToneEvent>& tone_events() const { return tones_; }
    bool speaker_on() const { return (port61_ & 3) == 3; }
    uint16_t divisor(int channel) const { return reload_[channel]; }
    uint8_t mode_byte(int channel) const { return mode_[channel]; }
    uint8_t port61() const { return port61_; }

private:
    void check_tone(bool divisor_changed);

    const Clock& clock_;
    uint8_t port61_ = 0;
    uint16_t reload_[3] = {0, 0, 0};
    uint8_t mode_[3] = {0x36, 0x54, 0xB6};
    bool low_next_[3] = {true, true, true};
    uint8_t low_byte_[3] = {};
    bool was_on_ = false;
    uint16_t on_divisor_ = 0;
    std::vector<ToneEvent> tones_;
};

// Enough of the 8259 for IRQ0: in-service until a non-specific EOI, and the
// mask bit.
class Pic : public PortDevice {
public:
    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    bool irq0_blocked() const { return in_service_ || (mask_ & 1); }
    void start_irq0() { in_service_ = true; }
    uint64_t eois() const { return eois_; }

private:
    bool in_service_ = false;
    uint8_t mask_ = 0;
    uint64_t eois_ = 0;
};

}  // namespace testpc

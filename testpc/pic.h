// Enough of the 8259 interrupt controller (ports 20h, 21h) for IRQ0: in
// service from its delivery until an EOI, and the mask bit.
#pragma once

#include <cstdint>

#include "testpc/devices.h"

namespace testpc {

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

/*
 * Splits each CPU port access into bytes, hands each byte to the device attached at its port, and
 * records the access as a whole afterwards.
 */
#include "testpc/port_bus.h"

namespace testpc {

void PortBus::attach(uint16_t first, uint16_t last, PortDevice* device) {
    // The 32-bit counter lets the loop end when last is FFFFh. A later attach replaces earlier
    // devices.
    for (uint32_t p = first; p <= last; p++) devices_[p] = device;
}

uint32_t PortBus::in(uint16_t port, int size) {
    uint32_t v = 0;
    bool unknown = false;
    for (int i = 0; i < size; i++) {
        PortDevice* d = devices_[uint16_t(port + i)];
        uint8_t b = 0xFF;
        if (d)
            b = d->in8(uint16_t(port + i));
        else
            unknown = true;
        // Unattached ports supply FFh, and one such byte marks the whole access unknown.
        v |= uint32_t(b) << (8 * i);
    }
    record({clock_.now(), port, v, unsigned(size), false}, unknown);
    return v;
}

void PortBus::out(uint16_t port, int size, uint32_t value) {
    bool unknown = false;
    for (int i = 0; i < size; i++) {
        PortDevice* d = devices_[uint16_t(port + i)];
        if (d)
            d->out8(uint16_t(port + i), uint8_t(value >> (8 * i)));
        else
            unknown = true;
    }
    record({clock_.now(), port, value, unsigned(size), true}, unknown);
}

void PortBus::record(const PortAccess& a, bool unknown) {
    // Kept even while the log is off.
    if (unknown) unknown_.push_back(a);
    if (log_on_) log_.push_back(a);
}

}  // namespace testpc

// The I/O bus: a table of PortDevices. Wider accesses are split into byte
// accesses, as the ISA bus does for 8-bit cards; a port with no device reads
// FFh and is recorded as unknown.
#pragma once

#include <cstdint>
#include <vector>

#include "testpc/devices.h"

namespace testpc {

struct PortAccess {
    uint64_t instruction = 0;
    uint16_t port = 0;
    uint32_t value = 0;
    unsigned size = 0;
    bool write = false;
};

class PortBus {
public:
    explicit PortBus(const Clock& clock) : clock_(clock), devices_(0x10000, nullptr) {}

    void attach(uint16_t first, uint16_t last, PortDevice* device);
    uint32_t in(uint16_t port, int size);
    void out(uint16_t port, int size, uint32_t value);

    void set_log(bool on) { log_on_ = on; }
    const std::vector<PortAccess>& log() const { return log_; }
    void clear_log() { log_.clear(); }
    const std::vector<PortAccess>& unknown() const { return unknown_; }

private:
    void record(const PortAccess& a, bool unknown);

    const Clock& clock_;
    std::vector<PortDevice*> devices_;  // one entry a port
    bool log_on_ = false;
    std::vector<PortAccess> log_;
    std::vector<PortAccess> unknown_;
};

}  // namespace testpc

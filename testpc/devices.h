// Device interfaces of the test PC. A device sees the bus as 8-bit ports
// and byte-wide window accesses; the machine splits wider accesses, as the
// ISA bus does for 8-bit cards, so new devices plug in without touching the
// CPU glue.
#pragma once

#include <cmath>
#include <cstdint>

#include "rt/far_ptr.h"

namespace testpc {

// A real-mode address, offset then segment as in memory: the DOS side's type.
using ::FarPtr;

// Emulated time: instructions executed so far, at a fixed rate.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t now() const = 0;     // instruction count
    virtual uint64_t cpu_hz() const = 0;  // instructions per emulated second
    double seconds() const { return double(now()) / double(cpu_hz()); }
    uint64_t at_seconds(double s) const { return uint64_t(std::llround(s * double(cpu_hz()))); }
};

// A device behind one or more I/O ports (attach with Machine::attach_ports).
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual uint8_t in8(uint16_t port) = 0;
    virtual void out8(uint16_t port, uint8_t value) = 0;
};

// What the CPU sees through the 64 KiB graphics window at A000h. Offsets are
// 0..FFFFh from A0000h. Chain-4 VGA memory is one implementation; planar
// VGA and a banked VBE framebuffer are others.
class VideoWindow {
public:
    virtual ~VideoWindow() = default;
    virtual uint8_t read8(uint32_t offset) = 0;
    virtual void write8(uint32_t offset, uint8_t value) = 0;
};

}  // namespace testpc

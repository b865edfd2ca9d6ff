// Interrupt dispatch. Unicorn never goes through the IVT by itself: every
// int arrives here. One whose vector still points at its ROM default is
// served on the host (first the services added to the machine, then the
// built-in one of that vector) and execution goes on after the int; any
// other enters its handler through the IVT, as hardware interrupts do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "testpc/devices.h"

namespace testpc {

class Cpu;
class Memory;

// A software interrupt nobody served: a default vector with no service, or
// a function its service does not know.
struct ServiceCall {
    uint64_t instruction = 0;
    uint8_t vector = 0;
    uint32_t eax = 0, ebx = 0;
    uint16_t cs = 0, ip = 0;  // after the int
};

class Interrupts {
public:
    // A service sees the registers at the int; true when it served the call.
    using Service = std::function<bool()>;

    Interrupts(Cpu& cpu, Memory& memory, uint8_t host_call_vector);

    void set_defaults();  // every IVT entry to its ROM handler
    FarPtr vector(uint8_t n) const;
    void set_vector(uint8_t n, FarPtr v);

    void add_service(uint8_t vector, Service s);  // tried first, in order
    void set_builtin(uint8_t vector, Service s);  // false: an unknown function
    void set_window_trap(std::function<void()> h) { window_trap_ = std::move(h); }

    void on_interrupt(uint32_t intno);  // from the CPU
    // Enters vector n's handler as the CPU does, returning to CS:IP.
    void enter(uint8_t n);

    const std::vector<ServiceCall>& unknown_services() const { return unknown_; }
    uint64_t int1c_dispatches() const { return int1c_; }
    uint64_t host_calls() const { return host_calls_; }

private:
    bool serve(uint8_t n);
    void unknown_service(uint8_t n);
    void push16(uint16_t v);

    Cpu& cpu_;
    Memory& memory_;
    uint8_t host_call_vector_;
    std::vector<std::pair<uint8_t, Service>> added_;
    std::map<uint8_t, Service> builtin_;
    std::function<void()> window_trap_;
    std::vector<ServiceCall> unknown_;
    uint64_t int1c_ = 0;
    uint64_t host_calls_ = 0;
};

}  // namespace testpc

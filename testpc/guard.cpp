#include "testpc/guard.h"

#include "testpc/cpu.h"
#include "testpc/memory_map.h"

namespace testpc {

bool Guard::allows(uint32_t address, unsigned size, bool write) const {
    if (cpu_.last_pc() >= kRomBase) return true;
    for (unsigned i = 0; i < size; i++) {
        uint32_t a = address + i;
        bool ok = false;
        for (const auto& r : allowed_)
            if (a >= r.begin && a < r.end && (write ? r.write : r.read)) {
                ok = true;
                break;
            }
        if (!ok) return false;
    }
    return true;
}

void Guard::check(uint32_t address, unsigned size, bool write) {
    if (!allows(address, size, write)) record(address, size, write, false);
}

void Guard::record(uint32_t address, unsigned size, bool write, bool unmapped) {
    Violation v;
    v.address = address;
    v.write = write;
    v.size = size;
    v.cs = cpu_.cs();
    v.ip = cpu_.last_ip();
    v.instruction = cpu_.now();
    v.unmapped = unmapped;
    violations_.push_back(v);
}

}  // namespace testpc

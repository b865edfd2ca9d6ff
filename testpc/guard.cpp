/*
 * Checks memory accesses against two lists and keeps a log of violations. Accesses passed to
 * check() must be covered byte by byte by allowed ranges, while writes to forbidden ranges are
 * caught by a Unicorn hook that leads to cpu_wrote(). Both paths end in record(), which adds where
 * and when the CPU was; nothing here stops the program.
 */
#include "testpc/guard.h"

#include <unicorn/unicorn.h>

#include <stdexcept>

#include "testpc/cpu.h"
#include "testpc/memory_map.h"

namespace testpc {

bool Guard::allows(uint32_t address, unsigned size, bool write) const {
    if (cpu_.last_pc() >= kRomBase) return true;
    for (unsigned i = 0; i < size; i++) {
        uint32_t a = address + i;
        bool ok = false;
        // Each byte is looked up by itself, so an access may span two adjoining ranges.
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

namespace {
void on_write(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* guard) {
    static_cast<Guard*>(guard)->cpu_wrote(address, unsigned(size));
}
}  // namespace

void Guard::cpu_wrote(uint64_t address, unsigned size) {
    // The hook range is wider than the forbidden one, so overlap is tested exactly here. With
    // begin at 20000h, a 2-byte store at 1FFFDh passes and one at 1FFFFh is recorded.
    for (const auto& r : forbidden_)
        if (address + size > r.begin && address < r.end) {
            record(uint32_t(address), size, true, false);
            return;
        }
}

void Guard::forbid_writes(uint32_t begin, uint32_t end) {
    if (end <= begin) return;
    forbidden_.push_back({begin, end, false, false});
    // Unicorn matches a hook by an access's first byte: a wide store may
    // start up to 3 bytes below.
    uc_hook h = 0;
    // The hook keeps this pointer, so the Guard must not move while the engine can still call it.
    if (uc_hook_add(cpu_.engine(), &h, UC_HOOK_MEM_WRITE, (void*)on_write, this, begin >= 3 ? begin - 3 : 0, end - 1) !=
        UC_ERR_OK)
        throw std::runtime_error("cannot hook writes past the program's memory");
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

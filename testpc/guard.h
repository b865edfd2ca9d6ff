// The guard: the program may touch page 0 (IVT and BDA) only where it is
// allowed to; any other access there, and any access to unmapped memory, is
// recorded as a violation. Code running in ROM is exempt: it is the
// firmware's own. Past the end of the memory DOS gave the program, inside
// its segment, every CPU write is a violation.
#pragma once

#include <cstdint>
#include <vector>

namespace testpc {

class Cpu;

// A linear address range [begin, end) the program may read and/or write
// outside its own segment and the video windows.
struct AllowedRange {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool read = false;
    bool write = false;
};

struct Violation {
    uint32_t address = 0;
    bool write = false;
    unsigned size = 0;
    uint16_t cs = 0, ip = 0;
    uint64_t instruction = 0;
    bool unmapped = false;
};

class Guard {
public:
    Guard(const Cpu& cpu, const std::vector<AllowedRange>& allowed) : cpu_(cpu), allowed_(allowed) {}

    void set_allowed(const std::vector<AllowedRange>& ranges) { allowed_ = ranges; }
    void allow(uint32_t begin, uint32_t end, bool read, bool write) { allowed_.push_back({begin, end, read, write}); }
    // Records every CPU write that reaches into [begin, end) from now on,
    // ROM code's too: firmware pushing there runs on the program's stack.
    void forbid_writes(uint32_t begin, uint32_t end);
    void cpu_wrote(uint64_t address, unsigned size);  // from the write hook

    // Records a violation unless every byte of the access is allowed.
    void check(uint32_t address, unsigned size, bool write);
    void record(uint32_t address, unsigned size, bool write, bool unmapped);
    const std::vector<Violation>& violations() const { return violations_; }

private:
    bool allows(uint32_t address, unsigned size, bool write) const;

    const Cpu& cpu_;
    std::vector<AllowedRange> allowed_;
    std::vector<Violation> violations_;
    std::vector<AllowedRange> forbidden_;  // written nowhere, whatever runs
};

}  // namespace testpc

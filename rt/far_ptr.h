// Real-mode far address, laid out as in the vector table: offset, then segment.
#pragma once
#include <stdint.h>

struct FarPtr {
  uint16_t offset;
  uint16_t segment;
};

inline bool IsNil(FarPtr p) { return p.offset == 0 && p.segment == 0; }

inline bool operator==(FarPtr a, FarPtr b) { return a.offset == b.offset && a.segment == b.segment; }
inline bool operator!=(FarPtr a, FarPtr b) { return !(a == b); }

// The 20-bit address it names.
inline uint32_t Linear(FarPtr p) { return static_cast<uint32_t>(p.segment) * 16 + p.offset; }

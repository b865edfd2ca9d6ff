/// \file
/// Real-mode far address, laid out as in the vector table: offset, then segment.
#pragma once
#include <stdint.h>

/// A segment and an offset; nil when both are 0.
struct FarPtr {
  uint16_t offset;   ///< first, as in the vector table
  uint16_t segment;  ///< second
};

/// Both halves 0.
inline bool IsNil(FarPtr p) { return p.offset == 0 && p.segment == 0; }

/// The same segment and offset (not merely the same linear address).
inline bool operator==(FarPtr a, FarPtr b) {
  return a.offset == b.offset && a.segment == b.segment;
}
/// Not a == b.
inline bool operator!=(FarPtr a, FarPtr b) { return !(a == b); }

/// The 20-bit address it names.
inline uint32_t Linear(FarPtr p) { return static_cast<uint32_t>(p.segment) * 16 + p.offset; }

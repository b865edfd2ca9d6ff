// Real-mode far address, laid out as in the vector table: offset, then segment.
#pragma once
#include <stdint.h>

struct FarPtr {
  uint16_t offset;
  uint16_t segment;
};

inline bool IsNil(FarPtr p) { return p.offset == 0 && p.segment == 0; }

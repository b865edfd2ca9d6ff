// The test PC's memory map (linear addresses):
//   00000-00FFF  IVT and BDA, guarded (see Guard)
//   PSP*16 +64K  the program segment: PSP, image at 100h, fill pattern after
//   A0000-AFFFF  graphics window (a VideoWindow device), always allowed
//   B8000-BFFFF  text memory, always allowed
//   F0000-FFFFF  ROM, read-only (testpc/rom.h)
// Anything else is unmapped unless the firmware maps its own data there;
// touching it stops the run with a violation.
#pragma once

#include <cstdint>

namespace testpc {

constexpr uint32_t kPage0Size = 0x1000;
constexpr uint32_t kSegmentSize = 0x10000;
constexpr uint32_t kWindowBase = 0xA0000;
constexpr uint32_t kWindowSize = 0x10000;
constexpr uint32_t kTextBase = 0xB8000;
constexpr uint32_t kTextSize = 0x8000;
constexpr uint32_t kRomBase = 0xF0000;
constexpr uint32_t kRomSize = 0x10000;
constexpr uint32_t kMemoryEnd = 0x100000;

inline uint32_t linear_address(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }

}  // namespace testpc

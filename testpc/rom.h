// The ROM at F000h, as laid out by its code (rom.S) and the host:
//   0000h        IRQ0 handler: counts the tick in the BDA, enters INT 1Ch, EOI
//   0100h-01FFh  one iret per vector, the default handler of every vector but 08h
//   0200h        the VBE window function (int E0h; 16-bit retf)
//   0300h-03FFh  the VBE firmware's strings, 64 bytes each
//   1000h-17FFh  the CP437 8x8 font
//   2000h-FFDFh  the VBE mode list area
//   FFF5h        BIOS date; FFFEh model byte (AT)
#pragma once

#include <cstdint>

#include "testpc/devices.h"

namespace testpc {

class Memory;

constexpr uint16_t kRomSegment = 0xF000;
constexpr uint16_t kRomStrings = 0x0300;
constexpr uint16_t kRomModeListEnd = 0xFFE0;
// The int the window function executes; the host moves the window.
constexpr uint8_t kWindowTrap = 0xE0;

constexpr FarPtr kRomWindowFunction{0x0200, kRomSegment};
constexpr FarPtr kRomModeList{0x2000, kRomSegment};
constexpr FarPtr kRomFont{0x1000, kRomSegment};

// Writes the ROM image and makes it read-only.
void install_rom(Memory& memory);
// The handler a vector points at from power-on: the timer handler for 08h,
// else the vector's own iret, so that one given back is told from another.
FarPtr default_vector(uint8_t n);

}  // namespace testpc

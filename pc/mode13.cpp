#include "pc/mode13.h"
#include "pc/bios.h"
#include "pc/segments.h"
#include "pc/vga_regs.h"

FarPtr Mode13Surface;

void Mode13Startup() { Mode13Surface = FarPtr{0x0000, GraphicsSegment}; }

void EnterMode13() { BiosSetMode(0x13); }

void LeaveToText() { BiosSetMode(0x03); }

void WaitVerticalRetrace() {
  while (ReadInputStatus1() & VerticalRetrace) {
  }
  while (!(ReadInputStatus1() & VerticalRetrace)) {
  }
}

void ClearMode13(uint8_t colour) {
  uint32_t fill = colour * 0x01010101u;
  uint16_t di = Mode13Surface.offset;
  uint16_t count = 64000 / 4;
  // ES is restored before GCC can see it.
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosl\n\tpopw %%es"
               : "+D"(di), "+c"(count)
               : "a"(fill), "r"(Mode13Surface.segment)
               : "memory");
}

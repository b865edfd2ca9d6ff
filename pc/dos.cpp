#include "pc/dos.h"

void DosSetVector(uint8_t n, FarPtr handler) {
  // DS:DX names the handler, so DS is switched for the call alone.
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<uint16_t>(0x2500 | n)), "d"(handler.offset), "r"(handler.segment)
               : "memory");
}

uint32_t DosTimeOfDay() {
  uint16_t cx, dx, ax = 0x2C00;
  asm volatile("int $0x21" : "=c"(cx), "=d"(dx), "+a"(ax));
  return static_cast<uint32_t>(cx) << 16 | dx;
}

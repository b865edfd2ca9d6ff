#include "pc/vbe_bios.h"

// VBE firmware may use any 32-bit register, so every register that is not an
// output is either a clobber or an in/out dummy; BP and ES are saved around
// the call, and the buffers lie in our segment, so ES:DI = DS:DI already.

uint16_t VbeGetControllerInfo(void* buffer) {
  uint16_t ax;
  uint32_t di = reinterpret_cast<uintptr_t>(buffer);
  asm volatile("pushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
               : "=a"(ax), "+D"(di)
               : "a"(0x4F00)
               : "ebx", "ecx", "edx", "esi", "cc", "memory");
  return ax;
}

uint16_t VbeGetModeInfo(uint16_t mode, void* buffer) {
  uint16_t ax;
  uint32_t cx = mode;
  uint32_t di = reinterpret_cast<uintptr_t>(buffer);
  asm volatile("pushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
               : "=a"(ax), "+c"(cx), "+D"(di)
               : "a"(0x4F01)
               : "ebx", "edx", "esi", "cc", "memory");
  return ax;
}

uint16_t VbeGetCurrentMode(uint16_t& bx) {
  uint16_t ax;
  uint32_t b;
  asm volatile("pushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
               : "=a"(ax), "=b"(b)
               : "a"(0x4F03)
               : "ecx", "edx", "esi", "edi", "cc");
  bx = static_cast<uint16_t>(b);
  return ax;
}

uint16_t VbeGetWindow(uint8_t window, uint16_t& position) {
  uint16_t ax;
  uint32_t b = 0x0100u | window;
  uint32_t d = 0;
  asm volatile("pushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
               : "=a"(ax), "+b"(b), "+d"(d)
               : "a"(0x4F05)
               : "ecx", "esi", "edi", "cc");
  position = static_cast<uint16_t>(d);
  return ax;
}

uint16_t VbeSetWindow(uint8_t window, uint16_t position) {
  uint16_t ax;
  uint32_t b = window;
  uint32_t d = position;
  asm volatile("pushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
               : "=a"(ax), "+b"(b), "+d"(d)
               : "a"(0x4F05)
               : "ecx", "esi", "edi", "cc");
  return ax;
}

void VbeCallWindowFunction(const FarPtr& func, uint8_t window, uint16_t position) {
  uint32_t b = window;  // BH = 00h: set the position
  uint32_t d = position;
  // The pointer is reached through ESI, not the stack: the pushes would move
  // an ESP-based operand. lcallw: an unsuffixed lcall here is a 32-bit call
  // that the firmware's 16-bit retf cannot return from. The flags are ours
  // again afterwards: SeaBIOS's window function returns with interrupts off.
  const FarPtr* f = &func;
  asm volatile(
      "pushw %%es\n\tpushl %%ebp\n\tpushfw\n\tlcallw *(%2)\n\tpopfw\n\t"
      "popl %%ebp\n\tpopw %%es"
      : "+b"(b), "+d"(d), "+S"(f)
      :
      : "eax", "ecx", "edi", "cc", "memory");
}

#include "rt/exit.h"

void (*ExitUndo)();

void ExitProgram(uint8_t code) {
  if (void (*undo)() = ExitUndo) {
    ExitUndo = nullptr;
    undo();
  }
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
  __builtin_unreachable();
}

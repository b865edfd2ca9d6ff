// LIBSHOW.COM's own firmware and DOS calls, one each: the program looks at
// the screen with these, never through the library it tests, hence a
// namespace of their own beside the library's names.
#pragma once
#include <stdint.h>

namespace libshow {

// INT 10h with ES = DS and DI at di; AX as it comes back.
uint16_t VideoCall(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, void* di);

// The mode 4F03h reports, its two top bits cleared; FFFFh when the call fails.
uint16_t CurrentVbeMode();

uint16_t DataSegment();

// Returns once n timer ticks have passed.
void WaitTicks(uint16_t n);

// DOS files. Each returns false when DOS reports a failure; a write also
// when fewer than count bytes were written.
bool CreateFile(const char* name, uint16_t& handle);
bool WriteFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count);
bool CloseFile(uint16_t handle);

// The emulators' debug console: port E9h reads back E9h only there.
bool DebugPortThere();
// count bytes at seg:off as lines "show HEX" of up to 64 bytes, each line
// whole (interrupts off while it is written, so the floppy loader's tick
// lines come only between lines).
void SendFar(uint16_t seg, uint16_t off, uint16_t count);
// One line of text.
void SendLine(const char* text);

}  // namespace libshow

// The frame-rate meter: a timer-tick handler that turns the frames counted by
// the main loop into a rate text every 56 ticks, and its drawing on screen.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"
#include "rt/short_text.h"

// The state, in this order; all zero until MeterStart.
extern bool MeterVesa;
extern bool MeterUnchained;
extern uint8_t MeterForeground;
extern uint8_t MeterBackground;
extern int16_t MeterX;
extern int16_t MeterY;
extern bool MeterAlways;
extern volatile bool MeterStale;
extern ShortText MeterText;
extern volatile int32_t FrameCount;
extern int32_t TickCount;
extern uint8_t TicksPerReport;
extern bool ClickRunning;
extern int32_t ClickTicks;
extern uint8_t ClickLength;
extern uint16_t ClickFrequency;
extern FarPtr SavedTickVector;
// The last rate, exactly: frames per second times the report's 56 tick
// periods * 65536, that is FrameCount * 1193180.
extern uint64_t LastRate;

// The INT 1Ch entry (assembly) and its body.
extern "C" void MeterTickEntry();
extern "C" void MeterTickBody();

// Installs the meter at (x, y); always: draw on every frame, not only when stale.
void MeterStart(int16_t x, int16_t y, bool always);
// Draws the text when stale (or always), then counts the frame.
void MeterFrame();
void MeterStop();

// One frame counted in a single instruction, so a tick cannot split it.
static inline void CountFrame() {
  asm volatile("incl %0" : "+m"(FrameCount));
}

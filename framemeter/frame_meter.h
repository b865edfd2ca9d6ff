/// \file
/// The frame-rate meter: a timer-tick handler that turns the frames counted by
/// the main loop into a rate text every 56 ticks, and its drawing on screen.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"
#include "rt/short_text.h"

// The state, in this order; all zero until MeterStart.
extern bool MeterVesa;               ///< a VBE mode (100h on) was current at MeterStart
extern bool MeterUnchained;          ///< unchained 256-colour VGA at A000h at MeterStart
extern uint8_t MeterForeground;      ///< the palette's brightest entry at MeterStart
extern uint8_t MeterBackground;      ///< the palette's darkest entry at MeterStart
extern int16_t MeterX;               ///< the text's column, as the renderers take it
extern int16_t MeterY;               ///< the text's row, as the renderers take it
extern bool MeterAlways;             ///< draw on every MeterFrame, not only when stale
extern volatile bool MeterStale;     ///< set by a report; MeterFrame clears it, then draws
extern ShortText MeterText;          ///< the rate text: 10 characters and " fps"
extern volatile int32_t FrameCount;  ///< frames since the last report; add with CountFrame
extern int32_t TickCount;            ///< ticks since the last report
extern uint8_t TicksPerReport;       ///< 55: a report on every 56th tick
extern bool ClickRunning;            ///< the report's click is sounding
extern int32_t ClickTicks;           ///< ticks since the click began
extern uint8_t ClickLength;          ///< 3: the click stops on the fourth tick
extern uint16_t ClickFrequency;      ///< 70 Hz
extern FarPtr SavedTickVector;       ///< the INT 1Ch vector MeterStart replaced; nil before
/// The last rate, exactly: frames per second times the report's 56 tick
/// periods * 65536, that is FrameCount * 1193180.
extern uint64_t LastRate;

/// The INT 1Ch entry (assembly): saves everything, switches to the meter's
/// stack, runs MeterTickBody and chains to SavedTickVector.
extern "C" void MeterTickEntry();
/// The tick's work: the click, and every 56th tick a report. Called only by
/// MeterTickEntry, with interrupts off.
extern "C" void MeterTickBody();

/// Installs the meter at (x, y); always: draw on every frame, not only when stale.
void MeterStart(int16_t x, int16_t y, bool always);
/// Draws the text when stale (or always), then counts the frame.
void MeterFrame();
/// Gives the tick vector back (when MeterStart hooked it), then silences a
/// click still sounding.
void MeterStop();

/// One frame counted in a single instruction, so a tick cannot split it.
static inline void CountFrame() { asm volatile("incl %0" : "+m"(FrameCount)); }

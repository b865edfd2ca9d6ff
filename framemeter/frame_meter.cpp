#include "framemeter/frame_meter.h"
#include "framemeter/rate_text.h"
#include "pc/dac_palette.h"
#include "pc/far_mem.h"
#include "pc/mode13.h"
#include "pc/segments.h"
#include "pc/speaker.h"
#include "pc/vectors.h"
#include "pc/vga_regs.h"
#include "rt/exit.h"
#include "rt/wide_math.h"
#include "vesa2/vesa2.h"
#include "vga/draw_text13.h"
#include "vga/unchained_text.h"

bool MeterVesa;
bool MeterUnchained;
uint8_t MeterForeground;
uint8_t MeterBackground;
int16_t MeterX;
int16_t MeterY;
bool MeterAlways;
volatile bool MeterStale;
ShortText MeterText;
volatile int32_t FrameCount;
int32_t TickCount;
uint8_t TicksPerReport;
bool ClickRunning;
int32_t ClickTicks;
uint8_t ClickLength;
uint16_t ClickFrequency;
FarPtr SavedTickVector;
uint64_t LastRate;

static const uint8_t TimerTickVector = 0x1C;
static const uint8_t UnchainedMemoryMode = 0x06;

static const ShortText Placeholder = MakeText("?????????? fps");

// Kept out of line: inlined, its frame would be set up on every ordinary tick.
__attribute__((noinline)) static void Report() {
  LastRate = MulWide(static_cast<uint32_t>(FrameCount), TimerClockHz);
  // This tick ends the TickCount + 1 tick periods whose frames FrameCount
  // holds (56): dividing by TickCount alone would show 56/55 of the rate.
  ShortText number =
      RateNumberText(LastRate, MulWide(static_cast<uint32_t>(TickCount) + 1, TickDivisor));
  for (uint8_t i = 0; i < 10; ++i) MeterText.chars[i] = number.chars[i];
  MeterText.length = 14;
  MeterStale = true;
  FrameCount = 0;
  TickCount = 0;
  SpeakerTone(ClickFrequency);
  ClickRunning = true;
  ClickTicks = 0;
}

extern "C" void MeterTickBody() {
  if (ClickRunning) {
    if (ClickTicks >= ClickLength) {
      SpeakerOff();
      ClickRunning = false;
    } else {
      ++ClickTicks;
    }
  }
  if (TickCount == TicksPerReport) {
    Report();
  } else {
    ++TickCount;
  }
}

void MeterStart(int16_t x, int16_t y, bool always) {
  MeterVesa = CurrentVbeMode() >= 0x100;
  if (!MeterVesa) {
    MeterUnchained = ReadSequencer(SeqMemoryMode) == UnchainedMemoryMode;
    // The unchained renderer writes A000h only; a surface elsewhere is drawn as mode 13h.
    if (MeterUnchained && Mode13Surface.segment != GraphicsSegment) MeterUnchained = false;
  }
  MeterForeground = FindBrightestEntry();
  MeterBackground = FindDarkestEntry();
  MeterX = x;
  MeterY = y;
  MeterAlways = always;
  MeterText = Placeholder;
  MeterStale = true;
  FrameCount = 0;
  TickCount = 0;
  TicksPerReport = 55;
  // A click of an earlier start would sound on: nothing else stops it once
  // ClickRunning is cleared.
  if (ClickRunning) SpeakerOff();
  ClickRunning = false;
  ClickTicks = 0;
  ClickLength = 3;
  ClickFrequency = 70;
  // Hooked last, once everything the handler reads holds its working value.
  FarPtr entry{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&MeterTickEntry)), get_cs()};
  FarPtr current;
  ReadVector(TimerTickVector, current);
  if (current == entry) return;
  SavedTickVector = current;
  WriteVector(TimerTickVector, entry);
  // A fatal report (VesaFail) ends the program through ExitProgram.
  ExitUndo = MeterStop;
}

static void DrawMeterText() {
  if (MeterVesa) {
    switch (ModeInfo.BitsPerPixel) {
      case 8: DrawTextV8(MeterX, MeterY, MeterText, MeterForeground, MeterBackground); break;
      case 15: DrawTextV15(MeterX, MeterY, MeterText, 31, 31, 31, 0, 0, 0); break;
      case 16: DrawTextV16(MeterX, MeterY, MeterText, 31, 63, 31, 0, 0, 0); break;
      case 24: DrawTextV24(MeterX, MeterY, MeterText, 255, 255, 255, 0, 0, 0); break;
      case 32: DrawTextV32(MeterX, MeterY, MeterText, 255, 255, 255, 0, 0, 0, 0, 0); break;
      default: break;  // a depth without a renderer draws nothing
    }
  } else if (MeterUnchained) {
    DrawTextUnchained(MeterX, MeterY, MeterText, MeterForeground, MeterBackground);
  } else {
    DrawText13(MeterX, MeterY, MeterText, MeterForeground, MeterBackground);
  }
}

void MeterFrame() {
  if (MeterAlways || MeterStale) {
    // Cleared first: a report during the drawing leaves it set for the next frame.
    MeterStale = false;
    DrawMeterText();
  }
  CountFrame();
}

void MeterStop() {
  if (ExitUndo == MeterStop) ExitUndo = nullptr;
  if (IsNil(SavedTickVector)) return;
  WriteVector(TimerTickVector, SavedTickVector);
  if (ClickRunning) SpeakerOff();
}

// METER13.COM: the frame-rate meter over a moving square in mode 13h, as
// fast as it draws, until a key.
#include "console/text_console.h"
#include "framemeter/frame_meter.h"
#include "pc/far_mem.h"
#include "pc/key_poll.h"
#include "pc/mode13.h"
#include "pc/rom_font.h"
#include "vesa2/vesa2.h"

static const uint16_t Side = 32;
static const uint16_t Top = 84;
static const uint8_t Yellow = 14;  // in the BIOS's default palette

// A Side x Side square at column x, below the meter's text in rows 0-7.
static void FillSquare(uint16_t x, uint8_t colour) {
  set_fs(Mode13Surface.segment);
  for (uint16_t y = Top; y < Top + Side; ++y) {
    uint16_t row = static_cast<uint16_t>(Mode13Surface.offset + y * Mode13Width + x);
    for (uint16_t k = 0; k < Side; ++k) wrfs8(static_cast<uint16_t>(row + k), colour);
  }
}

extern "C" int ProgramMain() {
  // The start-up steps, in the library's order. Vesa2Startup checks for VBE
  // 1.2 and, in text mode, a 320x200x8 mode; a failure is its report and
  // exit code 1 (after MeterStart too, the report's exit would give the tick
  // vector back first).
  RomFontStartup();
  Mode13Startup();
  TextConsoleStartup();
  Vesa2Startup();

  EnterMode13();
  MeterStart(0, 0, false);
  uint16_t x = 0;
  while (!KeyWaiting()) {
    // Draws the rate when a report made it stale, and counts the frame.
    MeterFrame();
    FillSquare(x, 0);
    x = static_cast<uint16_t>(x + 1 == Mode13Width - Side ? 0 : x + 1);
    FillSquare(x, Yellow);
  }
  // The tick vector back first; then the key out of the buffer, so that DOS
  // does not read it at its prompt.
  MeterStop();
  FlushKeys();
  LeaveToText();
  return 0;
}

// STARS.COM: module start-up, the paced run, then the measured run with the
// frame-rate meter, and back to text mode.
#include "console/text_console.h"
#include "framemeter/frame_meter.h"
#include "pc/key_poll.h"
#include "pc/mode13.h"
#include "pc/rom_font.h"
#include "starfield/star_field.h"
#include "vesa2/vesa2.h"

// In the library's start-up order; the modules not called have nothing to do.
// A failed VBE check ends the program here with its report and exit code 1.
static void StartModules() {
  RomFontStartup();
  Mode13Startup();
  TextConsoleStartup();
  Vesa2Startup();
}

extern "C" int ProgramMain() {
  StartModules();
  SeedStarField();
  RunStarField();
  MeterStart(0, 0, false);
  ClearMode13(0);
  FlushKeys();
  Measuring = !Measuring;
  NewMeasuredRows();
  RunStarField();
  EndStarField();
  return 0;
}

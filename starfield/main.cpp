// STARS.COM: module start-up, the paced star field until a key waits, text mode.
#include "pc/mode13.h"
#include "pc/rom_font.h"
#include "starfield/star_field.h"

static void StartModules() {
  RomFontStartup();
  Mode13Startup();
}

extern "C" int ProgramMain() {
  StartModules();
  SeedStarField();
  RunStarField();
  EndStarField();
  return 0;
}

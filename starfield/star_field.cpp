#include "starfield/star_field.h"
#include "framemeter/frame_meter.h"
#include "pc/dac_palette.h"
#include "pc/dos.h"
#include "pc/far_mem.h"
#include "pc/key_poll.h"
#include "pc/mode13.h"
#include "rt/random.h"

Star StarTable[StarCount];
bool Measuring;

static const uint16_t VideoSegment = 0xA000;
static const uint16_t ScreenWidth = 320;
static const uint16_t ScreenHeight = 200;

void SeedStarField() {
  EnterMode13();
  SeedRandom(DosTimeOfDay());
  for (Star& s : StarTable) {
    s.x = RandomBelow(ScreenWidth);
    s.y = RandomBelow(ScreenHeight);
    s.speed = static_cast<int8_t>(RandomBelow(3) + 1);
    s.colour = static_cast<uint8_t>(s.speed * 21);  // speed * 63 / 3, exact
  }
  for (uint8_t i = 0; i < 64; ++i) SetDacEntry(i, 0, i, 0);
  SetDacEntry(255, 63, 63, 63);
  Measuring = false;
}

// Erase, move, wrap and draw every star in index order, straight in video
// memory. The empty asm statements hide the shifts from GCC, which would fold
// y * 64 + y * 256 back into a multiplication.
static void StarPass() {
  set_fs(VideoSegment);
  for (Star* s = StarTable; s != StarTable + StarCount; ++s) {
    uint16_t y64 = static_cast<uint16_t>(s->y << 6);
    asm("" : "+r"(y64));
    uint16_t y256 = static_cast<uint16_t>(y64 << 2);
    asm("" : "+r"(y256));
    uint16_t row = static_cast<uint16_t>(y64 + y256);
    uint16_t x = s->x;
    wrfs8_at(row, x, 0);
    x = static_cast<uint16_t>(x + s->speed);
    if (x > ScreenWidth - 1) x = 0;
    s->x = x;
    wrfs8_at(row, x, s->colour);
  }
}

void RunStarField() {
  MeterFrame();
  for (;;) {
    if (Measuring) {
      CountFrame();
      if (MeterStale) MeterFrame();
    } else {
      WaitVerticalRetrace();
    }
    StarPass();
    if (KeyWaiting()) return;
  }
}

void NewMeasuredRows() {
  for (Star& s : StarTable) s.y = static_cast<uint16_t>(RandomBelow(ScreenHeight - 8) + 8);
}

void EndStarField() {
  LeaveToText();
  MeterStop();
}

#include "starfield/star_field.h"
#include "framemeter/frame_meter.h"
#include "pc/dac_palette.h"
#include "pc/dos.h"
#include "pc/far_mem.h"
#include "pc/key_poll.h"
#include "pc/mode13.h"
#include "pc/segments.h"
#include "rt/random.h"

Star StarTable[StarCount];
bool Measuring;

void SeedStarField() {
  EnterMode13();
  SeedRandom(DosTimeOfDay());
  for (Star& s : StarTable) {
    s.x = RandomBelow(Mode13Width);
    s.y = RandomBelow(Mode13Height);
    s.speed = static_cast<int8_t>(RandomBelow(3) + 1);
    s.colour = static_cast<uint8_t>(s.speed * 21);  // speed * 63 / 3, exact
  }
  for (uint8_t i = 0; i < 64; ++i) SetDacEntry(i, 0, i, 0);
  SetDacEntry(255, 63, 63, 63);
  Measuring = false;
}

// Erase, move, wrap and draw one star, straight in video memory. The place
// is y * 64 + (y * 64 << 2) + x; the shift by two and its addition are one
// lea, written out since GCC would fold the sum into a multiplication.
static inline __attribute__((always_inline)) void MoveStar(Star& s) {
  uint16_t row = static_cast<uint16_t>(s.y << 6);
  asm("leaw (%k0,%k0,4), %w0" : "+r"(row));
  uint16_t x = s.x;
  wrfs8_at(row, x, 0);
  x = static_cast<uint16_t>(x + s.speed);
  if (x > Mode13Width - 1) x = 0;
  s.x = x;
  wrfs8_at(row, x, s.colour);
}

// Every star in index order, twenty to a trip, so that the loop step is paid
// 25 times a pass instead of 500.
const uint16_t StarsPerTrip = 20;
static_assert(StarCount % StarsPerTrip == 0, "the pass has whole trips");

__attribute__((optimize("O2"))) static void StarPass() {
  set_fs(GraphicsSegment);
  for (uint16_t i = 0; i != StarCount; i += StarsPerTrip) {
#pragma GCC unroll 20
    for (uint16_t k = 0; k != StarsPerTrip; ++k) MoveStar(StarTable[i + k]);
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
  for (Star& s : StarTable) s.y = static_cast<uint16_t>(RandomBelow(Mode13Height - 8) + 8);
}

void EndStarField() {
  LeaveToText();
  MeterStop();
}

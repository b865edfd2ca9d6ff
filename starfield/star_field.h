// The benchmark's workload: 500 single-pixel stars streaming left to right.
#pragma once
#include <stdint.h>

struct Star {
  uint16_t x;      // 0..319
  uint16_t y;      // 0..199
  uint8_t colour;  // 21, 42 or 63: brighter is faster
  int8_t speed;    // 1..3 columns a frame
};

const uint16_t StarCount = 500;

extern Star StarTable[StarCount];
// False: one pass per retrace. True: unpaced, counting frames.
extern bool Measuring;

void SeedStarField();
// The frame loop; returns once a key waits, leaving it unread.
void RunStarField();
// Every star a new row from 8 to 199, below the rate text; the generator goes on.
void NewMeasuredRows();
// Text mode, and the meter removed.
void EndStarField();

#include "rt/random.h"

static uint32_t RandomState = 1;

void SeedRandom(uint32_t seed) {
  // Zero is xorshift's fixed point.
  RandomState = seed != 0 ? seed : 0x2545F491u;
}

static uint32_t NextRandom() {
  uint32_t s = RandomState;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  RandomState = s;
  return s;
}

uint16_t RandomBelow(uint16_t n) {
  // The generator yields 1..2^32-1; keep only draws below the largest multiple
  // of n in that range so that every residue is equally likely.
  uint32_t span = 0xFFFFFFFFu;
  uint32_t limit = span - span % n;
  uint32_t r;
  do {
    r = NextRandom() - 1;
  } while (r >= limit);
  return static_cast<uint16_t>(r % n);
}

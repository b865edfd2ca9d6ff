/// \file
/// Uniform pseudo-random integers from a 32-bit xorshift generator.
#pragma once
#include <stdint.h>

/// Starts the generator from seed (the time of day, say).
void SeedRandom(uint32_t seed);
/// 0 <= r < n for n >= 1, without modulo bias.
uint16_t RandomBelow(uint16_t n);

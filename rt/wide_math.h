/// \file
/// 32x32->64 multiply and 64/32 divide. The 386 does each in one instruction;
/// GCC would call libgcc's 64-bit division, which is 32-bit code.
#pragma once
#include <stdint.h>

/// a * b, 64 bits wide (one mull).
static inline uint64_t MulWide(uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) * b; }

/// n / d with the remainder; the quotient must fit in 32 bits.
static inline uint32_t DivWide(uint64_t n, uint32_t d, uint32_t& remainder) {
#ifdef DOS_TARGET
  uint32_t q, r;
  asm("divl %4"
      : "=a"(q), "=d"(r)
      : "a"(static_cast<uint32_t>(n)), "d"(static_cast<uint32_t>(n >> 32)), "rm"(d)
      : "cc");
  remainder = r;
  return q;
#else
  remainder = static_cast<uint32_t>(n % d);
  return static_cast<uint32_t>(n / d);
#endif
}

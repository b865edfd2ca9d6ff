/// \file
/// Far memory through FS and GS. GCC assumes DS == ES == SS and never uses FS or
/// GS, so they are free for reaching other segments: FS for video memory, GS for
/// a far table read at the same time (the ROM font).
#pragma once
#include <stdint.h>

/// FS := seg, for the rdfs and wrfs accessors.
static inline void set_fs(uint16_t seg) { asm volatile("movw %0, %%fs" : : "rm"(seg) : "memory"); }

/// Offsets are passed as 32-bit registers with the upper half zero, since 16-bit
/// addressing accepts only BX, SI, DI and BP as bases.
/// The byte at FS:off.
static inline uint8_t rdfs8(uint16_t off) {
  uint8_t v;
  asm volatile("movb %%fs:(%1), %0" : "=q"(v) : "r"(static_cast<uint32_t>(off)) : "memory");
  return v;
}

/// The word at FS:off.
static inline uint16_t rdfs16(uint16_t off) {
  uint16_t v;
  asm volatile("movw %%fs:(%1), %0" : "=r"(v) : "r"(static_cast<uint32_t>(off)) : "memory");
  return v;
}

/// The doubleword at FS:off.
static inline uint32_t rdfs32(uint16_t off) {
  uint32_t v;
  asm volatile("movl %%fs:(%1), %0" : "=r"(v) : "r"(static_cast<uint32_t>(off)) : "memory");
  return v;
}

/// FS:off := v (a byte).
static inline void wrfs8(uint16_t off, uint8_t v) {
  asm volatile("movb %0, %%fs:(%1)" : : "qi"(v), "r"(static_cast<uint32_t>(off)) : "memory");
}

/// A store at base + index in 16-bit addressing (BX plus DI): the sum
/// wraps in the segment and needs no zero-extended 32-bit register.
static inline void wrfs8_at(uint16_t base, uint16_t index, uint8_t v) {
  asm volatile("movb %0, %%fs:(%w1,%w2)" : : "qi"(v), "b"(base), "D"(index) : "memory");
}

/// FS:off := v (a word).
static inline void wrfs16(uint16_t off, uint16_t v) {
  asm volatile("movw %0, %%fs:(%1)" : : "ri"(v), "r"(static_cast<uint32_t>(off)) : "memory");
}

/// FS:off := v (a doubleword).
static inline void wrfs32(uint16_t off, uint32_t v) {
  asm volatile("movl %0, %%fs:(%1)" : : "ri"(v), "r"(static_cast<uint32_t>(off)) : "memory");
}

/// GS := seg, for rdgs8.
static inline void set_gs(uint16_t seg) { asm volatile("movw %0, %%gs" : : "rm"(seg) : "memory"); }

/// The byte at GS:off.
static inline uint8_t rdgs8(uint16_t off) {
  uint8_t v;
  asm volatile("movb %%gs:(%1), %0" : "=q"(v) : "r"(static_cast<uint32_t>(off)) : "memory");
  return v;
}

/// CS: in a .COM, the program's one segment.
static inline uint16_t get_cs() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// A second far segment through GS, for code that reads one far table (the ROM
// font) while FS points at another segment (video memory).
#pragma once
#include <stdint.h>

static inline void set_gs(uint16_t seg) {
  asm volatile("movw %0, %%gs" : : "rm"(seg) : "memory");
}

static inline uint8_t rdgs8(uint16_t off) {
  uint8_t v;
  asm volatile("movb %%gs:(%1), %0" : "=q"(v) : "r"(static_cast<uint32_t>(off)) : "memory");
  return v;
}

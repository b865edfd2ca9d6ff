/// \file
/// Port access.
#pragma once
#include <stdint.h>

/// A byte from port.
static inline uint8_t inb(uint16_t port) {
  uint8_t v;
  asm volatile("inb %1, %0" : "=a"(v) : "dN"(port));
  return v;
}

/// A byte v to port.
static inline void outb(uint8_t v, uint16_t port) {
  asm volatile("outb %0, %1" : : "a"(v), "dN"(port));
}

/// A word v to port (low byte to port, high byte to port + 1).
static inline void outw(uint16_t v, uint16_t port) {
  asm volatile("outw %0, %1" : : "a"(v), "dN"(port));
}

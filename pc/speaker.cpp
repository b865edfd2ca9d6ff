#include "pc/speaker.h"
#include "pc/io.h"

static const uint16_t TimerChannel2 = 0x42;
static const uint16_t TimerMode = 0x43;
static const uint16_t SpeakerControl = 0x61;
static const uint32_t TimerClock = 1193181;

void SpeakerTone(uint16_t hz) {
  if (hz <= 18) return;
  outb(inb(SpeakerControl) | 0x03, SpeakerControl);
  outb(0xB6, TimerMode);  // channel 2, low then high byte, square wave
  uint16_t divisor = static_cast<uint16_t>(TimerClock / hz);
  outb(static_cast<uint8_t>(divisor), TimerChannel2);
  outb(static_cast<uint8_t>(divisor >> 8), TimerChannel2);
}

void SpeakerOff() { outb(inb(SpeakerControl) & 0xFC, SpeakerControl); }

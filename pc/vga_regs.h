// VGA registers: the ports, the indexes we use, and one accessor per indexed
// register pair. An indexed write sends index and value as one word.
#pragma once
#include <stdint.h>
#include "pc/io.h"

static const uint16_t SequencerIndex = 0x3C4;
static const uint16_t SequencerData = 0x3C5;
static const uint8_t SeqMapMask = 0x02;
static const uint8_t SeqMemoryMode = 0x04;

static const uint16_t DacPelMask = 0x3C6;
static const uint16_t DacReadIndex = 0x3C7;
static const uint16_t DacWriteIndex = 0x3C8;
static const uint16_t DacData = 0x3C9;

// Colour CRTC.
static const uint16_t CrtcIndex = 0x3D4;
static const uint16_t CrtcData = 0x3D5;
static const uint8_t CrtcCursorHigh = 0x0E;
static const uint8_t CrtcCursorLow = 0x0F;
static const uint8_t CrtcUnderline = 0x14;
static const uint8_t CrtcModeControl = 0x17;

static const uint16_t InputStatus1 = 0x3DA;
static const uint8_t VerticalRetrace = 0x08;

static inline uint8_t ReadSequencer(uint8_t index) {
  outb(index, SequencerIndex);
  return inb(SequencerData);
}

static inline void WriteSequencer(uint8_t index, uint8_t value) {
  outw(static_cast<uint16_t>(value << 8 | index), SequencerIndex);
}

static inline uint8_t ReadCrtc(uint8_t index) {
  outb(index, CrtcIndex);
  return inb(CrtcData);
}

static inline void WriteCrtc(uint8_t index, uint8_t value) {
  outw(static_cast<uint16_t>(value << 8 | index), CrtcIndex);
}

static inline uint8_t ReadInputStatus1() { return inb(InputStatus1); }

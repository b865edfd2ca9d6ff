// The request block shared by the probe program and the host tests that drive it.
// Each library area serves its own range of operation codes.
#pragma once
#include <stdint.h>

#include "rt/short_text.h"

enum ProbeOp : uint16_t {
  OpExit = 0x0000,  // arg0: exit code

  // pc/: firmware and hardware modules
  OpEnterMode13 = 0x0100,
  OpLeaveToText,
  OpWaitVerticalRetrace,
  OpClearMode13,         // arg0: colour
  OpSetDacEntry,         // arg0..3: index, red, green, blue
  OpFindBrightestEntry,  // result0
  OpFindDarkestEntry,    // result0
  OpKeyWaiting,          // result0
  OpFlushKeys,
  OpSpeakerTone,  // arg0: hz
  OpSpeakerOff,
  OpReadVector,   // arg0: number; result0: offset, result1: segment
  OpWriteVector,  // arg0: number, arg1: offset, arg2: segment
};

// The area of an operation code: its high byte.
inline uint8_t ProbeArea(uint16_t op) { return static_cast<uint8_t>(op >> 8); }

struct ProbeBlock {
  uint16_t op;
  uint16_t reserved;
  uint32_t arg[6];
  uint32_t result[4];
  ShortText text;  // text argument of renderers and console writes
};

// The probe hands control to the host with this interrupt before each request.
const uint8_t ProbeHostCallVector = 0xF0;

// The request block shared by the probe program and the host tests that drive it.
#pragma once
#include <stdint.h>

enum ProbeOp : uint16_t {
  OpExit = 0,  // arg0: exit code
  OpEnterMode13,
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
  OpCount
};

struct ProbeBlock {
  uint16_t op;
  uint16_t reserved;
  uint32_t arg[6];
  uint32_t result[4];
};

// The probe hands control to the host with this interrupt before each request.
const uint8_t ProbeHostCallVector = 0xF0;

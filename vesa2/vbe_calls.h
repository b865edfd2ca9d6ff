/// \file
/// The driver's VBE calls: each puts the firmware's result word in
/// VbeResult (unless the call returns none) and its record in VbeInfo or
/// ModeInfo.
#pragma once
#include <stdint.h>
#include "vesa2/vbe_records.h"

/// AX as the firmware left it after the last VBE call through INT 10h.
extern uint16_t VbeResult;
/// The controller information of the last QueryVbeInfo.
extern VbeInfoBlock VbeInfo;
/// The mode last queried.
extern ModeInfoBlock ModeInfo;

/// 4F00h into VbeInfo. The caller tests VbeResult.
void QueryVbeInfo();
/// 4F01h into ModeInfo; fatal if the firmware refuses.
void QueryModeInfo(uint16_t mode);
/// 4F03h: the current mode with bits 14 and 15 cleared.
uint16_t CurrentVbeMode();
/// 4F05h BH=01h: window 0 (A) or 1 (B), in granularity steps.
uint16_t WindowPosition(uint8_t window);
/// 4F05h BH=00h: through ModeInfo's window function, or through the
/// interrupt when it has none. VbeResult stays what it was, as after the
/// direct call.
void MoveWindow(uint8_t window, uint16_t position);

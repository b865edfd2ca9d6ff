/// \file
/// VBE firmware services: the video interrupt's functions 4F00h, 4F01h, 4F03h
/// and 4F05h, and the direct far call to a mode's window function. Each returns
/// what the firmware left in AX (004Fh on success) unless it returns nothing.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

/// AX after a VBE function that succeeded.
static const uint16_t VbeSuccess = 0x004F;

/// 4F00h: controller information into a 512-byte buffer of our segment.
uint16_t VbeGetControllerInfo(void* buffer);
/// 4F01h: mode information into a 256-byte buffer of our segment.
uint16_t VbeGetModeInfo(uint16_t mode, void* buffer);
/// 4F03h: the current mode's number as the firmware gives it in BX.
uint16_t VbeGetCurrentMode(uint16_t& bx);
/// 4F05h BH=01h: position of window 0 (A) or 1 (B) in granularity steps.
uint16_t VbeGetWindow(uint8_t window, uint16_t& position);
/// 4F05h BH=00h through the interrupt.
uint16_t VbeSetWindow(uint8_t window, uint16_t position);
/// The same request as a far call to the window function at func.
void VbeCallWindowFunction(const FarPtr& func, uint8_t window, uint16_t position);

// The VBE result word, its French texts, and the fatal report that ends the
// program when a VBE call the driver depends on fails.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"
#include "rt/short_text.h"

// The controller information of function 4F00h.
struct __attribute__((packed)) VbeInfoBlock {
  char VbeSignature[4];
  uint16_t VbeVersion;  // minor at 04h, major at 05h
  FarPtr OemStringPtr;
  uint8_t Capabilities[4];
  FarPtr VideoModePtr;  // 16-bit mode numbers ending in FFFFh
  uint16_t TotalMemory;
  uint16_t OemSoftwareRev;
  FarPtr OemVendorNamePtr;
  FarPtr OemProductNamePtr;
  FarPtr OemProductRevPtr;
  uint8_t Reserved[222];
  uint8_t OemData[256];
};
static_assert(sizeof(VbeInfoBlock) == 512, "VbeInfoBlock");

// AX as the firmware left it after the last VBE call through INT 10h.
extern uint16_t VbeResult;
extern VbeInfoBlock VbeInfo;

// 4F00h into VbeInfo. The caller tests VbeResult.
void QueryVbeInfo();
// 4F03h: the current mode with bits 14 and 15 cleared.
uint16_t CurrentVbeMode();
// 4F05h BH=01h: window 0 (A) or 1 (B), in granularity steps.
uint16_t WindowPosition(uint8_t window);

// The French text for VbeResult.
ShortText VbeResultText();
// Returns when VbeResult is 004Fh; otherwise reports the failure during
// context and ends the program.
void VesaCheck(ShortText context);
// The two-line report on the text screen, then exit code 1.
[[noreturn]] void VesaFail(ShortText context, ShortText message);

// The records the VBE firmware fills in, as it lays them out, and the bits
// and rules the driver reads from them. Touches no hardware.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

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
static_assert(__builtin_offsetof(VbeInfoBlock, VideoModePtr) == 0x0E, "VideoModePtr");

// The mode information of function 4F01h.
struct __attribute__((packed)) ModeInfoBlock {
  uint16_t ModeAttributes;  // bit 0: supported by the hardware
  uint8_t WinAAttributes;   // bit 1: readable, bit 2: writeable
  uint8_t WinBAttributes;
  uint16_t WinGranularity;  // KiB
  uint16_t WinSize;
  uint16_t WinASegment;
  uint16_t WinBSegment;
  FarPtr WinFuncPtr;
  uint16_t BytesPerScanLine;
  uint16_t XResolution;
  uint16_t YResolution;
  uint8_t XCharSize;
  uint8_t YCharSize;
  uint8_t NumberOfPlanes;
  uint8_t BitsPerPixel;
  uint8_t NumberOfBanks;
  uint8_t MemoryModel;
  uint8_t BankSize;
  uint8_t NumberOfImagePages;
  uint8_t Reserved1;
  uint8_t RedMaskSize;
  uint8_t RedFieldPosition;
  uint8_t GreenMaskSize;
  uint8_t GreenFieldPosition;
  uint8_t BlueMaskSize;
  uint8_t BlueFieldPosition;
  uint8_t RsvdMaskSize;
  uint8_t RsvdFieldPosition;
  uint8_t DirectColorModeInfo;
  uint32_t PhysBasePtr;
  uint32_t Reserved2;
  uint16_t Reserved3;
  uint8_t Reserved4[206];
};
static_assert(sizeof(ModeInfoBlock) == 256, "ModeInfoBlock");
static_assert(__builtin_offsetof(ModeInfoBlock, WinFuncPtr) == 0x0C, "WinFuncPtr");
static_assert(__builtin_offsetof(ModeInfoBlock, BitsPerPixel) == 0x19, "BitsPerPixel");

static const uint16_t ModeSupported = 1 << 0;  // ModeAttributes
static const uint8_t WindowReadable = 1 << 1;  // WinAAttributes, WinBAttributes
static const uint8_t WindowWriteable = 1 << 2;

// VBE 1.2 or later: major at offset 5 of the controller information, minor at 4.
inline bool VbeVersionAccepted(uint8_t major, uint8_t minor) {
  return major > 1 || (major == 1 && minor >= 2);
}

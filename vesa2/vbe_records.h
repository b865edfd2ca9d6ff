/// \file
/// The records the VBE firmware fills in, as it lays them out, and the bits
/// and rules the driver reads from them. Touches no hardware.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

/// The controller information of function 4F00h.
struct __attribute__((packed)) VbeInfoBlock {
  char VbeSignature[4];      ///< "VESA" after the call
  uint16_t VbeVersion;       ///< minor at 04h, major at 05h
  FarPtr OemStringPtr;       ///< the OEM's name, a zero-ended string
  uint8_t Capabilities[4];   ///< bit 0: DAC width switchable
  FarPtr VideoModePtr;       ///< 16-bit mode numbers ending in FFFFh
  uint16_t TotalMemory;      ///< video memory in 64 KiB blocks
  uint16_t OemSoftwareRev;   ///< VBE 2.0 on
  FarPtr OemVendorNamePtr;   ///< VBE 2.0 on
  FarPtr OemProductNamePtr;  ///< VBE 2.0 on
  FarPtr OemProductRevPtr;   ///< VBE 2.0 on
  uint8_t Reserved[222];     ///< the firmware may keep the mode list here
  uint8_t OemData[256];      ///< VBE 2.0 on
};
static_assert(sizeof(VbeInfoBlock) == 512, "VbeInfoBlock");
static_assert(__builtin_offsetof(VbeInfoBlock, VideoModePtr) == 0x0E, "VideoModePtr");

/// The entry that ends the mode list at VideoModePtr.
static const uint16_t ModeListEnd = 0xFFFF;
/// The byte index of the last mode a list may hold: a list with no end
/// marker by the next entry runs off its segment and is taken as broken.
static const uint16_t LastModeListIndex = 65520;

/// The mode information of function 4F01h.
struct __attribute__((packed)) ModeInfoBlock {
  uint16_t ModeAttributes;      ///< bit 0: supported by the hardware
  uint8_t WinAAttributes;       ///< bit 1: readable, bit 2: writeable
  uint8_t WinBAttributes;       ///< as WinAAttributes
  uint16_t WinGranularity;      ///< KiB
  uint16_t WinSize;             ///< KiB; the driver takes 64
  uint16_t WinASegment;         ///< the driver takes A000h
  uint16_t WinBSegment;         ///< the driver takes A000h
  FarPtr WinFuncPtr;            ///< the window function SelectWriteBank far-calls
  uint16_t BytesPerScanLine;    ///< from one pixel row to the next
  uint16_t XResolution;         ///< pixels a row
  uint16_t YResolution;         ///< rows
  uint8_t XCharSize;            ///< character cell width
  uint8_t YCharSize;            ///< character cell height
  uint8_t NumberOfPlanes;       ///< memory planes
  uint8_t BitsPerPixel;         ///< 8, 15, 16, 24 or 32 for the pixel writers
  uint8_t NumberOfBanks;        ///< banks of scan lines (CGA-like models)
  uint8_t MemoryModel;          ///< 4 packed pixel, 6 direct colour
  uint8_t BankSize;             ///< KiB of a scan-line bank
  uint8_t NumberOfImagePages;   ///< pages beyond the first
  uint8_t Reserved1;            ///< reserved
  uint8_t RedMaskSize;          ///< direct colour: bits of red
  uint8_t RedFieldPosition;     ///< its lowest bit
  uint8_t GreenMaskSize;        ///< bits of green
  uint8_t GreenFieldPosition;   ///< its lowest bit
  uint8_t BlueMaskSize;         ///< bits of blue
  uint8_t BlueFieldPosition;    ///< its lowest bit
  uint8_t RsvdMaskSize;         ///< bits of the reserved field
  uint8_t RsvdFieldPosition;    ///< its lowest bit
  uint8_t DirectColorModeInfo;  ///< direct colour mode attributes
  uint32_t PhysBasePtr;         ///< VBE 2.0: linear framebuffer address (not used)
  uint32_t Reserved2;           ///< reserved
  uint16_t Reserved3;           ///< reserved
  uint8_t Reserved4[206];       ///< reserved
};
static_assert(sizeof(ModeInfoBlock) == 256, "ModeInfoBlock");
static_assert(__builtin_offsetof(ModeInfoBlock, WinFuncPtr) == 0x0C, "WinFuncPtr");
static_assert(__builtin_offsetof(ModeInfoBlock, BitsPerPixel) == 0x19, "BitsPerPixel");

static const uint16_t ModeSupported = 1 << 0;   ///< ModeAttributes
static const uint8_t WindowReadable = 1 << 1;   ///< WinAAttributes, WinBAttributes
static const uint8_t WindowWriteable = 1 << 2;  ///< WinAAttributes, WinBAttributes

/// VBE 1.2 or later: major at offset 5 of the controller information, minor at 4.
inline bool VbeVersionAccepted(uint8_t major, uint8_t minor) {
  return major > 1 || (major == 1 && minor >= 2);
}

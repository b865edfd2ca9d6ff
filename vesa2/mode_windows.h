// Mode information, preparation of the active mode for banked drawing, and
// the write window's moves over video memory in 64 KiB banks.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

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

// The mode last queried.
extern ModeInfoBlock ModeInfo;

// Window state: windows 0 = A, 1 = B; a bank number shifted left by
// GranularityShift is a window position. All zero at start: window A, bank 0.
extern uint8_t ReadWindow;
extern uint8_t WriteWindow;
extern uint8_t GranularityShift;
extern uint8_t WriteBank;
extern uint8_t ReadBank;
// True while the write (read) window stands where no SelectWriteBank could
// have put it, so WriteBank (ReadBank) names no bank: the next pixel moves
// the write window whatever its bank.
extern bool WriteBankUnknown;
extern bool ReadBankUnknown;
// Added to every pixel offset; 0 after PrepareMode.
extern uint32_t DrawBase;

// 4F01h into ModeInfo; fatal if the firmware refuses.
void QueryModeInfo(uint16_t mode);
// GranularityShift from WinGranularity; false when that is 0.
bool DeriveGranularityShift();
// Adopts the active mode: windows, shift, cached banks; fatal when unusable.
void PrepareMode(uint16_t mode);
// Moves the write window to a 64 KiB bank.
void SelectWriteBank(uint8_t bank);

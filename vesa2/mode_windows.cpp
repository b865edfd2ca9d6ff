#include "vesa2/mode_windows.h"
#include "pc/vbe_bios.h"
#include "vesa2/bank_math.h"
#include "vesa2/vbe_status.h"
#include "vesa2/vbe_texts.h"

uint8_t ReadWindow;
uint8_t WriteWindow;
uint8_t GranularityShift;
uint8_t WriteBank;
uint8_t ReadBank;
bool WriteBankUnknown;
bool ReadBankUnknown;
uint32_t DrawBase;

static const uint8_t WindowA = 0;
static const uint8_t WindowB = 1;
bool DeriveGranularityShift() {
  return GranularityShiftFor(ModeInfo.WinGranularity, GranularityShift);
}

// Reads where a window stands into its cached bank; false when the answer
// names no bank, or there is no answer.
static bool SeedBank(uint8_t window, uint8_t& bank) {
  uint16_t position = WindowPosition(window);
  if (VbeResult != VbeSuccess) return false;
  return BankAtPosition(position, GranularityShift, bank);
}

// The first window, A before B, whose attributes have the bit; false when
// neither has it. Bit 0 (window supported) is not consulted.
static bool WindowWith(uint8_t attribute, uint8_t& window) {
  if (ModeInfo.WinAAttributes & attribute)
    window = WindowA;
  else if (ModeInfo.WinBAttributes & attribute)
    window = WindowB;
  else
    return false;
  return true;
}

void PrepareMode(uint16_t mode) {
  QueryModeInfo(mode);
  ShortText context = ModeContext(LoadText(ContextModeSetup), mode);
  if (!DeriveGranularityShift()) VesaFail(context, LoadText(MessageBadModeInfo));
  if (!WindowWith(WindowReadable, ReadWindow)) VesaFail(context, LoadText(MessageNoReadable));
  if (!WindowWith(WindowWriteable, WriteWindow)) VesaFail(context, LoadText(MessageNoWriteable));
  ReadBankUnknown = !SeedBank(ReadWindow, ReadBank);
  WriteBankUnknown = !SeedBank(WriteWindow, WriteBank);
  DrawBase = 0;
}

void SelectWriteBank(uint8_t bank) {
  WriteBank = bank;
  WriteBankUnknown = false;
  if (WriteWindow == ReadWindow) {
    ReadBank = bank;
    ReadBankUnknown = false;
  }
  MoveWindow(WriteWindow, static_cast<uint16_t>(static_cast<uint16_t>(bank) << GranularityShift));
}

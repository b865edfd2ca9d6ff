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

void PrepareMode(uint16_t mode) {
  QueryModeInfo(mode);
  ShortText context = ModeContext(LoadText(ContextModeSetup), mode);
  if (!DeriveGranularityShift()) VesaFail(context, LoadText(MessageBadModeInfo));
  // Bit 0 (window supported) is not consulted; window A wins a tie.
  if (ModeInfo.WinAAttributes & WindowReadable)
    ReadWindow = WindowA;
  else if (ModeInfo.WinBAttributes & WindowReadable)
    ReadWindow = WindowB;
  else
    VesaFail(context, LoadText(MessageNoReadable));
  if (ModeInfo.WinAAttributes & WindowWriteable)
    WriteWindow = WindowA;
  else if (ModeInfo.WinBAttributes & WindowWriteable)
    WriteWindow = WindowB;
  else
    VesaFail(context, LoadText(MessageNoWriteable));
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

/*
 * Wraps the BIOS calls: the queries leave their status in VbeResult, while MoveWindow records
 * none.
 */
#include "vesa2/vbe_calls.h"
#include "pc/vbe_bios.h"
#include "vesa2/vbe_status.h"
#include "vesa2/vbe_texts.h"

uint16_t VbeResult;
VbeInfoBlock VbeInfo;
ModeInfoBlock ModeInfo;

void QueryVbeInfo() { VbeResult = VbeGetControllerInfo(&VbeInfo); }

void QueryModeInfo(uint16_t mode) {
  VbeResult = VbeGetModeInfo(mode, &ModeInfo);
  VesaCheck(ModeContext(LoadText(ContextModeInfo), mode));
}

uint16_t CurrentVbeMode() {
  uint16_t bx;
  VbeResult = VbeGetCurrentMode(bx);
  // Drops bits 14 and 15, so 4101h is returned as 101h.
  return bx & 0x3FFF;
}

// Callers must test VbeResult before using the position, as SeedBank does.
uint16_t WindowPosition(uint8_t window) {
  uint16_t position;
  VbeResult = VbeGetWindow(window, position);
  return position;
}

void MoveWindow(uint8_t window, uint16_t position) {
  if (IsNil(ModeInfo.WinFuncPtr))
    VbeSetWindow(window, position);
  else
    VbeCallWindowFunction(ModeInfo.WinFuncPtr, window, position);
}

#include "vesa2/vbe_status.h"
#include "console/text_console.h"
#include "pc/vbe_bios.h"
#include "rt/exit.h"
#include "vesa2/vbe_texts.h"

uint16_t VbeResult;
VbeInfoBlock VbeInfo;

static const uint16_t VbeSuccess = 0x004F;

void QueryVbeInfo() { VbeResult = VbeGetControllerInfo(&VbeInfo); }

uint16_t CurrentVbeMode() {
  uint16_t bx;
  VbeResult = VbeGetCurrentMode(bx);
  return bx & 0x3FFF;
}

uint16_t WindowPosition(uint8_t window) {
  uint16_t position;
  VbeResult = VbeGetWindow(window, position);
  return position;
}

ShortText VbeResultText() { return VbeStatusText(VbeResult); }

void VesaCheck(ShortText context) {
  if (VbeResult == VbeSuccess) return;
  VesaFail(context, VbeResultText());
}

void VesaFail(ShortText context, ShortText message) {
  // Cut so that each line fits one 80-column row.
  CopyText(context, ReportContextMax, context);
  CopyText(message, ReportMessageMax, message);
  ConsoleTextMode();
  ConsoleAttr = 0x0C;
  ConsoleWrite(LoadText(ReportError));
  ConsoleWriteAttr(LoadText(ReportVesa), 0x0E);
  ConsoleWrite(LoadText(ReportDuring));
  ConsoleWrite(context);
  ConsoleWriteLine(LoadText(ReportColon));
  ConsoleWriteAttr(LoadText(ReportArrow), 0x0F);
  ConsoleAttr = 0x07;
  ConsoleWrite(message);
  ConsoleWriteLine(LoadText(ReportStop));
  ConsoleNewLine();
  ExitProgram(1);
}

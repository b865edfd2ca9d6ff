/*
 * Turns the last VBE result word into text and ends the program with a report when it is not
 * success. VesaCheck reads the shared VbeResult, so it belongs directly after the call it tests.
 */
#include "vesa2/vbe_status.h"
#include "console/text_console.h"
#include "pc/vbe_bios.h"
#include "rt/exit.h"
#include "vesa2/vbe_calls.h"
#include "vesa2/vbe_texts.h"

ShortText VbeResultText() { return VbeStatusText(VbeResult); }

void VesaCheck(ShortText context) {
  if (VbeResult == VbeSuccess) return;
  VesaFail(context, VbeResultText());
}

void VesaFail(ShortText context, ShortText message) {
  // Cut so that each line fits one 80-column row.
  CopyText(context, ReportContextMax, context);
  // Widths: 7 + 4 + 9 + 57 + 2 = 79, then 3 + 76 + 1 = 80.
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

/// \file
/// The text of the VBE result word, and the fatal report that ends the
/// program when a VBE call the driver depends on fails.
#pragma once
#include <stdint.h>
#include "rt/short_text.h"

/// The French text for VbeResult.
ShortText VbeResultText();
/// Returns when VbeResult is 004Fh; otherwise reports the failure during
/// context and ends the program.
void VesaCheck(ShortText context);
/// The two-line report on the text screen, then exit code 1.
[[noreturn]] void VesaFail(ShortText context, ShortText message);

/// \file
/// Mode 13h: 320x200 with 256 colours, one byte per pixel at A000h.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

static const uint16_t Mode13Width = 320;   ///< pixels a row
static const uint16_t Mode13Height = 200;  ///< rows

/// The 64000-byte surface that ClearMode13 and the glyph renderer write.
extern FarPtr Mode13Surface;

/// Start-up step: Mode13Surface := A000:0000.
void Mode13Startup();
/// BIOS mode 13h: the screen cleared, the BIOS's default palette.
void EnterMode13();
/// BIOS mode 3, 80x25 colour text: the screen cleared.
void LeaveToText();
/// Returns at the start of a vertical retrace; one already under way is let pass.
void WaitVerticalRetrace();
/// All 64000 bytes of Mode13Surface := colour, in doubleword stores (a 386).
void ClearMode13(uint8_t colour);

// Mode 13h: 320x200 with 256 colours, one byte per pixel at A000h.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

static const uint16_t Mode13Width = 320;
static const uint16_t Mode13Height = 200;

// The 64000-byte surface that ClearMode13 and the glyph renderer write.
extern FarPtr Mode13Surface;

void Mode13Startup();
void EnterMode13();
void LeaveToText();
// Returns at the start of a vertical retrace; one already under way is let pass.
void WaitVerticalRetrace();
void ClearMode13(uint8_t colour);

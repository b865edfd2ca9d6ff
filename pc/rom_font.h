/// \file
/// The BIOS 8x8 font: 8 bytes a character, top row first, bit 7 leftmost.
#pragma once
#include "rt/far_ptr.h"

/// The font's address, from the BIOS at start-up; every renderer reads it.
extern FarPtr RomFont8x8;

/// Start-up step: RomFont8x8 from INT 10h AX=1130h BH=03h.
void RomFontStartup();

// The BIOS 8x8 font: 8 bytes a character, top row first, bit 7 leftmost.
#pragma once
#include "rt/far_ptr.h"

extern FarPtr RomFont8x8;

void RomFontStartup();

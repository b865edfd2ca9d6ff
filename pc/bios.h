/// \file
/// Video and keyboard BIOS services, one interrupt call each.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

/// INT 10h AH=00h: sets a video mode (03h text, 13h 320x200x256).
void BiosSetMode(uint8_t mode);
/// INT 10h AX=1130h: far address of the font named by bh (03h = ROM 8x8).
FarPtr BiosFontAddress(uint8_t bh);
/// INT 16h AH=01h: true while a keystroke waits; it stays queued.
bool BiosKeyStatus();

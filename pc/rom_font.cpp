#include "pc/rom_font.h"
#include "pc/bios.h"

FarPtr RomFont8x8;

void RomFontStartup() { RomFont8x8 = BiosFontAddress(0x03); }

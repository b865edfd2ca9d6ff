/// \file
/// DOS services used by the library.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

/// INT 21h AH=25h: vector n := handler.
void DosSetVector(uint8_t n, FarPtr handler);
/// INT 21h AH=2Ch: time of day as hours<<24 | minutes<<16 | seconds<<8 | hundredths.
uint32_t DosTimeOfDay();

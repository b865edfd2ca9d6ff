/// \file
/// Real-mode interrupt vectors.
#pragma once
#include <stdint.h>
#include "rt/far_ptr.h"

/// Straight from the vector table at 0000h.
void ReadVector(uint8_t number, FarPtr& vector);
/// Through DOS.
void WriteVector(uint8_t number, FarPtr vector);

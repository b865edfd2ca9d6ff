/// \file
/// PC speaker driven by timer channel 2.
#pragma once
#include <stdint.h>

/// A square wave of hz; below 19 Hz the divisor would not fit in 16 bits, so
/// nothing happens.
void SpeakerTone(uint16_t hz);
/// Port 61h bits 0 and 1 off, the others kept.
void SpeakerOff();

/// \file
/// The real-mode segments of the PC's fixed memory areas.
#pragma once
#include <stdint.h>

static const uint16_t VectorSegment = 0x0000;    ///< the interrupt vector table
static const uint16_t BiosDataSegment = 0x0040;  ///< the BIOS data area
static const uint16_t GraphicsSegment = 0xA000;  ///< the 64 KiB graphics window
static const uint16_t TextSegment = 0xB800;      ///< colour text: character and attribute bytes

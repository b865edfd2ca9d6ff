/// \file
/// Bank and window arithmetic of the driver. Touches no hardware: also built
/// for the host.
#pragma once
#include <stdint.h>

/// The shift that turns a 64 KiB bank number into a window position counted
/// in granularity (KiB) steps: the smallest n with granularity * 2^n >= 64.
/// False for granularity 0.
bool GranularityShiftFor(uint16_t granularity, uint8_t& shift);

/// The 64 KiB bank a window at position shows, as SelectWriteBank would have
/// put it there (bank << shift == position). False when no 8-bit bank does:
/// a position between two banks, or beyond bank 255.
bool BankAtPosition(uint16_t position, uint8_t shift, uint8_t& bank);

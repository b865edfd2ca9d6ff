// Reads of test PC memory and logs that tests of every layer make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testpc/machine.h"

// The ShortText at a linear address: a length byte and that many characters.
std::string ReadShortText(const testpc::Machine& m, uint32_t at);

// Row `row` (0 at the top) of character `c` in the ROM's 8x8 font.
uint8_t RomGlyphRow(const testpc::Machine& m, uint8_t c, int row);

// The writes of the port log in order, to every port or to one.
std::vector<testpc::PortAccess> PortWrites(const testpc::Machine& m);
std::vector<testpc::PortAccess> PortWrites(const testpc::Machine& m, uint16_t port);

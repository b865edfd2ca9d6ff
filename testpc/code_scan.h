// Finding instructions in the loaded program by their bytes, for watches
// on code that has no symbol of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace testpc {

class Machine;

// Linear addresses of every "incl <addr>" (66 FF 06 lo hi) in the image.
std::vector<uint32_t> IncrementsOf(const Machine& m, uint16_t addr);

// Offsets of every "calll target" (66 E8 rel32) in [from, from + size).
std::vector<uint16_t> CallsTo(const Machine& m, uint16_t from, uint32_t size, uint16_t target);

}  // namespace testpc

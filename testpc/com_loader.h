// What DOS does to start a .COM: a PSP at offset 0 of the program's
// segment, the image at 100h, the rest of the segment as DOS leaves it (a
// non-zero fill, a zero word at FFFEh for a near return), and the entry
// registers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testpc {

class Cpu;
class Memory;

std::vector<uint8_t> read_com_file(const std::string& path);
// Throws when the image does not fit in the segment.
void load_com_image(Memory& memory, Cpu& cpu, uint16_t psp_segment, const std::vector<uint8_t>& image);

}  // namespace testpc

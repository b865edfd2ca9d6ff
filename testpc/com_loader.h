// What DOS does to start a .COM: a PSP at offset 0 of the program's
// segment, the image at 100h, the rest of the segment as DOS leaves it (a
// non-zero fill, a zero word on top of the stack for a near return), and the
// entry registers. The program's block is `memory` bytes from the PSP on
// (Scenario::program_memory): the PSP's word at 2 is the segment past it; a
// block smaller than the segment has the next memory-chain block's header
// just past it and SP 2 below its end, as DOS does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testpc {

class Cpu;
class Memory;

std::vector<uint8_t> read_com_file(const std::string& path);
// Throws when the image does not fit in the block, or the block does not
// fit below A0000h.
void load_com_image(Memory& memory, Cpu& cpu, uint16_t psp_segment, uint32_t memory_bytes,
                    const std::vector<uint8_t>& image);

}  // namespace testpc

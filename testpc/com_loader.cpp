#include "testpc/com_loader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "testpc/cpu.h"
#include "testpc/memory.h"
#include "testpc/memory_map.h"

namespace testpc {

namespace {
constexpr uint8_t kFill = 0xE5;  // what "DOS" leaves past the image
}

std::vector<uint8_t> read_com_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void load_com_image(Memory& memory, Cpu& cpu, uint16_t psp, uint32_t block, const std::vector<uint8_t>& image) {
    if (block % 16 || linear_address(psp, 0) + block > kWindowBase)
        throw std::runtime_error("the program's memory must be whole paragraphs ending at A0000h at most");
    // DOS wants room for the image and the word a near return pops.
    if (block < 0x100 + 2 || image.size() > std::min(block, kSegmentSize) - 0x100 - 2)
        throw std::runtime_error(block < kSegmentSize ? "image does not fit in the program's memory"
                                                      : "image does not fit in the segment");
    std::vector<uint8_t> seg(kSegmentSize, kFill);
    std::fill(seg.begin(), seg.begin() + 0x100, 0);
    seg[0] = 0xCD;  // int 20h
    seg[1] = 0x20;
    uint16_t top = uint16_t(psp + block / 16);  // first segment past ours
    seg[2] = uint8_t(top);
    seg[3] = uint8_t(top >> 8);
    std::fill(seg.begin() + 0x5C, seg.begin() + 0x7C, 0);
    seg[0x80] = 0;
    seg[0x81] = 0x0D;
    std::copy(image.begin(), image.end(), seg.begin() + 0x100);
    const uint16_t sp = block < kSegmentSize ? uint16_t(block - 2) : 0xFFFE;
    seg[sp] = seg[sp + 1] = 0;  // near return lands on int 20h
    if (block < kSegmentSize) {
        // The next block's header: the last one, free, up to A0000h.
        uint8_t* mcb = &seg[block];
        std::fill(mcb, mcb + 16, 0);
        uint16_t size = uint16_t((kWindowBase >> 4) - top - 1);
        mcb[0] = 'Z';
        mcb[3] = uint8_t(size);
        mcb[4] = uint8_t(size >> 8);
    }
    memory.write_bytes(linear_address(psp, 0), seg.data(), seg.size());

    // DOS-like entry registers; the upper halves hold leftovers, as they may
    // on a real machine.
    const uint32_t junk = 0x7E570000;
    cpu.set_reg(Reg::CS, psp);
    cpu.set_reg(Reg::DS, psp);
    cpu.set_reg(Reg::ES, psp);
    cpu.set_reg(Reg::SS, psp);
    cpu.set_reg(Reg::FS, 0);
    cpu.set_reg(Reg::GS, 0);
    cpu.set_reg(Reg::EAX, junk | 0x0000);
    cpu.set_reg(Reg::EBX, junk | 0x0000);
    cpu.set_reg(Reg::ECX, junk | 0x00FF);
    cpu.set_reg(Reg::EDX, junk | psp);
    cpu.set_reg(Reg::ESI, junk | 0x0100);
    cpu.set_reg(Reg::EDI, junk | 0xFFFE);
    cpu.set_reg(Reg::EBP, junk | 0x091C);
    cpu.set_reg(Reg::ESP, junk | sp);
    cpu.set_reg(Reg::EFLAGS, 0x0202);
    cpu.set_reg(Reg::EIP, 0x0100);
}

}  // namespace testpc

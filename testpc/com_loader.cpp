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
constexpr uint8_t kFill = 0xE5;   // what "DOS" leaves past the image
}

std::vector<uint8_t> read_com_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void load_com_image(Memory& memory, Cpu& cpu, uint16_t psp, const std::vector<uint8_t>& image) {
    if (image.size() > 0xFF00 - 2) throw std::runtime_error("image does not fit in the segment");
    std::vector<uint8_t> seg(kSegmentSize, kFill);
    std::fill(seg.begin(), seg.begin() + 0x100, 0);
    seg[0] = 0xCD;   // int 20h
    seg[1] = 0x20;
    uint16_t top = uint16_t(psp + 0x1000);   // first segment past ours
    seg[2] = uint8_t(top);
    seg[3] = uint8_t(top >> 8);
    std::fill(seg.begin() + 0x5C, seg.begin() + 0x7C, 0);
    seg[0x80] = 0;
    seg[0x81] = 0x0D;
    std::copy(image.begin(), image.end(), seg.begin() + 0x100);
    seg[0xFFFE] = seg[0xFFFF] = 0;   // near return lands on int 20h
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
    cpu.set_reg(Reg::ESP, junk | 0xFFFE);
    cpu.set_reg(Reg::EFLAGS, 0x0202);
    cpu.set_reg(Reg::EIP, 0x0100);
}

}  // namespace testpc

#include "testpc/rom.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "testpc/memory.h"
#include "testpc/memory_map.h"

namespace testpc {

namespace {

const uint8_t kRomCode[] = {
#include "rom_code.inc"
};
const uint8_t kFont[] = {
#include "font/rom_font_8x8.inc"
};
static_assert(sizeof(kFont) == 2048, "256 glyphs of 8 bytes");

constexpr uint16_t kTimer = 0x0000;
constexpr uint16_t kIrets = 0x0100;
constexpr uint16_t kDate = 0xFFF5;
constexpr uint16_t kModel = 0xFFFE;

}  // namespace

void install_rom(Memory& memory) {
    std::vector<uint8_t> rom(kRomSize, 0xFF);
    std::copy(std::begin(kRomCode), std::end(kRomCode), rom.begin());
    std::copy(std::begin(kFont), std::end(kFont), rom.begin() + kRomFont.offset);
    std::memcpy(&rom[kDate], "01/01/92", 8);
    rom[kModel] = 0xFC;  // AT class
    memory.rom_write(0, rom.data(), rom.size());
    memory.protect_rom();
}

FarPtr default_vector(uint8_t n) {
    if (n == 0x08) return {kTimer, kRomSegment};
    return {uint16_t(kIrets + n), kRomSegment};
}

}  // namespace testpc

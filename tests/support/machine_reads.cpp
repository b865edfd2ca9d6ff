/*
 * Decodes program data from the machine's memory and filters its port log, returning copies.
 */
#include "tests/support/machine_reads.h"

std::string ReadShortText(const testpc::Machine& m, uint32_t at) {
    std::vector<uint8_t> b = m.read_bytes(at + 1, m.read8(at));
    return std::string(b.begin(), b.end());
}

uint8_t RomGlyphRow(const testpc::Machine& m, uint8_t c, int row) {
    // A glyph takes 8 bytes, so row 2 of character 65 is at 65 * 8 + 2 = 522 from the font.
    return m.read8(Linear(m.rom_font()) + 8u * c + static_cast<unsigned>(row));
}

std::vector<testpc::PortAccess> PortWrites(const testpc::Machine& m) {
    std::vector<testpc::PortAccess> w;
    for (const testpc::PortAccess& a : m.port_log())
        if (a.write) w.push_back(a);
    return w;
}

std::vector<testpc::PortAccess> PortWrites(const testpc::Machine& m, uint16_t port) {
    std::vector<testpc::PortAccess> w;
    for (const testpc::PortAccess& a : PortWrites(m))
        if (a.port == port) w.push_back(a);
    return w;
}

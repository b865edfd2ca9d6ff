#include "testpc/symbols.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testpc {

namespace {
uint32_t u32(const std::vector<uint8_t>& d, size_t o) {
    if (o + 4 > d.size()) throw std::runtime_error("ELF file truncated");
    return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& d, size_t o) {
    if (o + 2 > d.size()) throw std::runtime_error("ELF file truncated");
    return uint16_t(d[o] | d[o + 1] << 8);
}
}  // namespace

Symbols Symbols::load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 52 || std::memcmp(d.data(), "\177ELF", 4) != 0 || d[4] != 1 || d[5] != 1)
        throw std::runtime_error(path + ": not a little-endian ELF32 file");
    uint32_t shoff = u32(d, 32);
    uint16_t shentsize = u16(d, 46), shnum = u16(d, 48);
    if (shentsize < 40) throw std::runtime_error(path + ": bad section header size");
    Symbols s;
    for (uint16_t i = 0; i < shnum; i++) {
        size_t sh = shoff + size_t(i) * shentsize;
        if (u32(d, sh + 4) != 2) continue;  // SHT_SYMTAB
        uint32_t off = u32(d, sh + 16), size = u32(d, sh + 20), link = u32(d, sh + 24);
        uint32_t entsize = u32(d, sh + 36);
        if (entsize < 16) throw std::runtime_error(path + ": bad symbol size");
        size_t str_sh = shoff + size_t(link) * shentsize;
        uint32_t str_off = u32(d, str_sh + 16), str_size = u32(d, str_sh + 20);
        if (size_t(str_off) + str_size > d.size()) throw std::runtime_error("ELF file truncated");
        for (uint32_t e = entsize; e + entsize <= size; e += entsize) {  // entry 0 is null
            size_t sym = size_t(off) + e;
            uint32_t name = u32(d, sym), value = u32(d, sym + 4), sz = u32(d, sym + 8);
            uint8_t type = d.at(sym + 12) & 0xF;
            if (name == 0 || name >= str_size || type == 4 /* STT_FILE */ || type == 3 /* STT_SECTION */) continue;
            const char* p = reinterpret_cast<const char*>(&d[str_off + name]);
            std::string n(p, strnlen(p, str_size - name));
            s.table_.emplace(n, std::make_pair(value, sz));
        }
    }
    if (s.table_.empty()) throw std::runtime_error(path + ": no symbols");
    return s;
}

uint32_t Symbols::value(const std::string& name) const {
    auto it = table_.find(name);
    if (it == table_.end()) throw std::out_of_range("no symbol " + name);
    return it->second.first;
}

uint16_t Symbols::offset(const std::string& name) const {
    uint32_t v = value(name);
    if (v > 0xFFFF) throw std::out_of_range("symbol " + name + " is not a segment offset");
    return uint16_t(v);
}

uint32_t Symbols::size(const std::string& name) const {
    auto it = table_.find(name);
    if (it == table_.end()) throw std::out_of_range("no symbol " + name);
    return it->second.second;
}

}  // namespace testpc

// Symbol table of a linked ELF32 file (the DOS build keeps NAME.elf beside
// NAME.COM, linked at 100h, so a symbol's value is its offset in the
// program segment).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace testpc {

class Symbols {
public:
    static Symbols load(const std::string& elf_path);  // throws std::runtime_error
    bool has(const std::string& name) const { return table_.count(name) != 0; }
    uint32_t value(const std::string& name) const;   // throws std::out_of_range
    uint16_t offset(const std::string& name) const;  // value, checked to fit 16 bits
    uint32_t size(const std::string& name) const;
    const std::map<std::string, std::pair<uint32_t, uint32_t>>& all() const { return table_; }

private:
    std::map<std::string, std::pair<uint32_t, uint32_t>> table_;  // name -> value, size
};

}  // namespace testpc

// Shared helpers of the test PC tests: the fixture programs built from dos/*.S.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testpc/machine.h"
#include "testpc/symbols.h"

namespace testpc_test {

inline std::string com_path(const std::string& name) { return std::string(TESTPC_COM_DIR) + "/" + name + ".COM"; }
inline std::string elf_path(const std::string& name) { return std::string(TESTPC_COM_DIR) + "/" + name + ".elf"; }

// A machine with fixture `name` loaded, and that fixture's symbols.
struct Loaded {
    std::unique_ptr<testpc::Machine> m;
    testpc::Symbols sym;
    uint16_t word(const std::string& s) const { return m->read16(m->program(sym.offset(s))); }
    uint32_t dword(const std::string& s) const { return m->read32(m->program(sym.offset(s))); }
};

inline Loaded load(const std::string& name, const testpc::Scenario& sc = testpc::Scenario()) {
    Loaded l{std::make_unique<testpc::Machine>(sc), testpc::Symbols::load(elf_path(name))};
    l.m->load_com(com_path(name));
    return l;
}

}  // namespace testpc_test

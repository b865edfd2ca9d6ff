// The vbe_calls fixture program: parked at its first request, it makes one
// firmware call or memory access per request and keeps what came back.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"
#include "testpc/vbe.h"

namespace testpc_test {

// Registers after a request.
struct Out {
    uint16_t ax, bx, cx, dx;
};

// The requests of the vbe_calls fixture (its Kind word).
enum Kind : uint16_t {
    Int10 = 1,            // int 10h with AX, BX, CX, DX and ES:DI = Buffer
    FarCall16 = 2,        // 16-bit far call to Far with BX, DX
    FarCall32 = 3,        // 32-bit far call to Far32 with BX, DX
    StoreWindowByte = 4,  // low byte of CX to A000:DI
    LoadWindowByte = 5,   // the byte at A000:DI into AL
    LoadFarWord = 6,      // the word at DX:DI into AX
    StoreFarWord = 7,     // CX to DX:DI
};

// The fixture loaded and run to its first request.
struct Rig {
    Loaded l;
    testpc::Machine& m;
    explicit Rig(const testpc::Scenario& sc = testpc::Scenario()) : l(load("vbe_calls", sc)), m(*l.m) {
        EXPECT_EQ(m.run().reason, testpc::StopReason::HostCall);
    }
    uint32_t at(const char* sym) const { return m.program(l.sym.offset(sym)); }
    Out req(Kind kind, uint16_t ax = 0, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t di = 0) {
        m.write16(at("Kind"), kind);
        m.write16(at("ReqAX"), ax);
        m.write16(at("ReqBX"), bx);
        m.write16(at("ReqCX"), cx);
        m.write16(at("ReqDX"), dx);
        m.write16(at("ReqDI"), di);
        testpc::RunResult r = m.run(100000);
        EXPECT_EQ(r.reason, testpc::StopReason::HostCall) << r.detail;
        return {l.word("OutAX"), l.word("OutBX"), l.word("OutCX"), l.word("OutDX")};
    }
    Out int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) { return req(Int10, ax, bx, cx, dx); }
    std::vector<uint8_t> buffer(size_t n = 600) const { return m.read_bytes(at("Buffer"), n); }
    void clear_buffer() {
        std::vector<uint8_t> fill(600, 0xEE);
        m.write_bytes(at("Buffer"), fill.data(), fill.size());
    }
    uint16_t buf16(size_t off) const { return m.read16(at("Buffer") + uint32_t(off)); }
    testpc::FarPtr buf_far(size_t off) const { return {buf16(off), buf16(off + 2)}; }
    std::string rom_string(testpc::FarPtr p) const {
        std::string s;
        for (uint32_t a = Linear(p); m.read8(a); a++) s += char(m.read8(a));
        return s;
    }
    // Far call through the pointer the firmware gave in a ModeInfoBlock.
    void set_far(testpc::FarPtr f) {
        m.write16(at("Far"), f.offset);
        m.write16(at("Far") + 2, f.segment);
        m.write32(at("Far32"), f.offset);
        m.write16(at("Far32") + 4, f.segment);
    }
};

}  // namespace testpc_test

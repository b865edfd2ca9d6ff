// Software interrupts: the BIOS and DOS services the host emulates, and
// dispatch through the IVT for everything else.
#include <unicorn/unicorn.h>

#include <cmath>

#include "testpc/machine.h"
#include "testpc/pit.h"
#include "testpc/vbe.h"
#include "testpc/vga.h"

namespace testpc {

namespace {
constexpr uint32_t ZF = 0x40;
constexpr uint32_t kText = 0xB8000;
constexpr uint32_t kRom = 0xF0000;
constexpr uint8_t kWindowTrap = 0xE0;   // int of the ROM window function

}  // namespace

void Machine::on_interrupt(uint32_t intno) {
    uint8_t n = uint8_t(intno);
    if (n == kWindowTrap && last_pc_ >= kRom && intno < 256) {
        vbe_->window_call();
        return;
    }
    if (n == scenario_.host_call_vector) {
        host_calls_++;
        stop_ = Stop::HostCall;
        uc_emu_stop(uc_);
        return;
    }
    // CPU exceptions arrive here too; in real mode a program relies on none.
    if (intno == 0 || intno == 6 || intno == 12 || intno == 13 || intno > 255) {
        fault_ = "CPU exception " + std::to_string(intno);
        stop_ = Stop::Fault;
        uc_emu_stop(uc_);
        return;
    }
    bool is_default = vector(n) == default_vector(n);
    if (is_default && service(n)) return;
    if (is_default && n != 0x08 && n != 0x1C) unknown_service(n);
    if (n == 0x1C) int1c_++;
    dispatch_ivt(n, ip());
}

bool Machine::service(uint8_t n) {
    for (auto& h : service_handlers_)
        if (h.first == n && h.second(*this)) return true;
    switch (n) {
    case 0x10: int10(); return true;
    case 0x16: int16(); return true;
    case 0x1A: int1a(); return true;
    case 0x20:
        exited_ = true;
        exit_code_ = 0;
        stop_ = Stop::Exit;
        uc_emu_stop(uc_);
        return true;
    case 0x21: int21(); return true;
    }
    return false;
}

void Machine::unknown_service(uint8_t n) {
    ServiceCall c;
    c.instruction = icount_;
    c.vector = n;
    c.eax = reg(Reg::EAX);
    c.ebx = reg(Reg::EBX);
    c.cs = uint16_t(reg(Reg::CS));
    c.ip = ip();
    unknown_.push_back(c);
}

void Machine::set_mode(uint8_t mode) {
    bool clear = !(mode & 0x80);
    mode &= 0x7F;
    vga_->set_mode(mode, clear);
    window_ = vga_.get();
    if (vbe_) vbe_->bios_mode_set(mode);
    if (mode == 3 && clear)
        for (uint32_t a = kText; a < kText + 0x8000; a += 2) write16(a, 0x0720);
    write8(0x449, mode);
    write16(0x44A, mode == 0x13 ? 40 : 80);
    write16(0x44C, mode == 0x13 ? 0xFA00 : 0x1000);
    write16(0x44E, 0);
    for (uint32_t a = 0x450; a < 0x460; a++) write8(a, 0);
    write8(0x462, 0);
    write8(0x484, 24);
    write8(0x485, mode == 0x13 ? 8 : 16);
    mode_sets_.push_back({icount_, seconds(), mode, clear});
}

void Machine::int10() {
    uint32_t eax = reg(Reg::EAX);
    uint8_t ah = uint8_t(eax >> 8), al = uint8_t(eax);
    if (ah == 0x00 && ((al & 0x7F) == 0x03 || (al & 0x7F) == 0x13)) {
        set_mode(al);
        return;
    }
    if (ah == 0x4F && vbe_->int10()) return;
    if (eax == (eax & 0xFFFF0000u) + 0x1130 && uint8_t(reg(Reg::EBX) >> 8) == 0x03) {
        FarPtr f = rom_font();
        set_reg(Reg::ES, f.seg);
        set_reg(Reg::EBP, (reg(Reg::EBP) & 0xFFFF0000u) | f.off);
        set_reg(Reg::ECX, (reg(Reg::ECX) & 0xFFFF0000u) | 8);
        set_reg(Reg::EDX, (reg(Reg::EDX) & 0xFFFFFF00u) | read8(0x484));
        return;
    }
    unknown_service(0x10);
}

void Machine::key_into_buffer(const KeyPress& k) {
    uint16_t head = read16(0x41A), tail = read16(0x41C);
    uint16_t start = read16(0x480), end = read16(0x482);
    uint16_t next = uint16_t(tail + 2);
    if (next >= end) next = start;
    KeyDelivery d{icount_, k.scan, k.ascii, next == head};
    if (!d.dropped) {
        write16(0x400u + tail, uint16_t(k.scan << 8 | k.ascii));
        write16(0x41C, next);
    }
    keys_delivered_.push_back(d);
}

void Machine::int16() {
    uint32_t eax = reg(Reg::EAX);
    uint8_t ah = uint8_t(eax >> 8);
    uint16_t head = read16(0x41A), tail = read16(0x41C);
    switch (ah) {
    case 0x00:
    case 0x10:
        if (head == tail) {
            if (next_key_ < keys_.size()) {
                // Wait: run the int again once time has passed.
                set_reg(Reg::EIP, uint16_t(ip() - 2));
                stop_ = Stop::Wait;
                uc_emu_stop(uc_);
            } else {
                set_reg(Reg::EAX, eax & 0xFFFF0000u);
            }
            return;
        }
        {
            uint16_t next = uint16_t(head + 2);
            if (next >= read16(0x482)) next = read16(0x480);
            set_reg(Reg::EAX, (eax & 0xFFFF0000u) | read16(0x400u + head));
            write16(0x41A, next);
        }
        return;
    case 0x01:
    case 0x11:
        if (head == tail) {
            set_flag(ZF, true);
        } else {
            set_reg(Reg::EAX, (eax & 0xFFFF0000u) | read16(0x400u + head));
            set_flag(ZF, false);
        }
        return;
    case 0x02:
        set_reg(Reg::EAX, (eax & 0xFFFFFF00u) | read8(0x417));
        return;
    }
    unknown_service(0x16);
}

void Machine::int1a() {
    uint32_t eax = reg(Reg::EAX);
    uint8_t ah = uint8_t(eax >> 8);
    if (ah == 0x00) {
        uint32_t t = read32(0x46C);
        set_reg(Reg::ECX, (reg(Reg::ECX) & 0xFFFF0000u) | (t >> 16));
        set_reg(Reg::EDX, (reg(Reg::EDX) & 0xFFFF0000u) | (t & 0xFFFF));
        set_reg(Reg::EAX, (eax & 0xFFFFFF00u) | read8(0x470));
        write8(0x470, 0);
        return;
    }
    unknown_service(0x1A);
}

void Machine::int21() {
    uint32_t eax = reg(Reg::EAX);
    uint8_t ah = uint8_t(eax >> 8), al = uint8_t(eax);
    switch (ah) {
    case 0x00:
        exited_ = true;
        exit_code_ = 0;
        stop_ = Stop::Exit;
        uc_emu_stop(uc_);
        return;
    case 0x02:
        dos_output_ += char(reg(Reg::EDX));
        set_reg(Reg::EAX, (eax & 0xFFFFFF00u) | uint8_t(reg(Reg::EDX)));
        return;
    case 0x09: {
        uint32_t a = linear(uint16_t(reg(Reg::DS)), uint16_t(reg(Reg::EDX)));
        for (int i = 0; i < 0x10000; i++) {
            char c = char(read8(a + uint32_t(i)));
            if (c == '$') break;
            dos_output_ += c;
        }
        set_reg(Reg::EAX, (eax & 0xFFFFFF00u) | 0x24);
        return;
    }
    case 0x25:
        write16(al * 4u, uint16_t(reg(Reg::EDX)));
        write16(al * 4u + 2, uint16_t(reg(Reg::DS)));
        return;
    case 0x35: {
        FarPtr v = vector(al);
        set_reg(Reg::ES, v.seg);
        set_reg(Reg::EBX, (reg(Reg::EBX) & 0xFFFF0000u) | v.off);
        return;
    }
    case 0x2C: {
        double t = std::fmod(std::max(0.0, scenario_.start_time) + seconds(), 86400.0);
        uint32_t cs = uint32_t(t * 100.0);
        uint32_t h = cs / 360000, m = cs / 6000 % 60, s = cs / 100 % 60, c = cs % 100;
        set_reg(Reg::ECX, (reg(Reg::ECX) & 0xFFFF0000u) | h << 8 | m);
        set_reg(Reg::EDX, (reg(Reg::EDX) & 0xFFFF0000u) | s << 8 | c);
        return;
    }
    case 0x4C:
        exited_ = true;
        exit_code_ = al;
        stop_ = Stop::Exit;
        uc_emu_stop(uc_);
        return;
    }
    unknown_service(0x21);
}

}  // namespace testpc

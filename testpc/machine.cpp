// CPU glue, memory map, guard, run loop and interrupt delivery of the test PC.
#include "testpc/machine.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "testpc/image.h"
#include "testpc/pit.h"
#include "testpc/vbe.h"
#include "testpc/vga.h"

namespace testpc {

namespace {

const uint8_t kRomCode[] = {
#include "rom_code.inc"
};
const uint8_t kFont[] = {
#include "font/rom_font_8x8.inc"
};
static_assert(sizeof(kFont) == 2048, "256 glyphs of 8 bytes");

constexpr uint16_t kRomSeg = 0xF000;
constexpr uint16_t kTimerOff = 0x0000;
constexpr uint16_t kIretTable = 0x0100;
constexpr uint16_t kFontOff = 0x1000;
constexpr uint32_t kRom = 0xF0000;
constexpr uint32_t kWindow = 0xA0000;
constexpr uint32_t kText = 0xB8000;
constexpr uint32_t kTextSize = 0x8000;
constexpr uint8_t kFill = 0xE5;   // what "DOS" leaves past the image

constexpr uint32_t IF = 0x200, TF = 0x100;

void check(uc_err e, const char* what) {
    if (e != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(e));
}

int uc_reg_id(Reg r) {
    switch (r) {
    case Reg::EAX: return UC_X86_REG_EAX;
    case Reg::EBX: return UC_X86_REG_EBX;
    case Reg::ECX: return UC_X86_REG_ECX;
    case Reg::EDX: return UC_X86_REG_EDX;
    case Reg::ESI: return UC_X86_REG_ESI;
    case Reg::EDI: return UC_X86_REG_EDI;
    case Reg::EBP: return UC_X86_REG_EBP;
    case Reg::ESP: return UC_X86_REG_ESP;
    case Reg::EIP: return UC_X86_REG_EIP;
    case Reg::EFLAGS: return UC_X86_REG_EFLAGS;
    case Reg::CS: return UC_X86_REG_CS;
    case Reg::DS: return UC_X86_REG_DS;
    case Reg::ES: return UC_X86_REG_ES;
    case Reg::SS: return UC_X86_REG_SS;
    case Reg::FS: return UC_X86_REG_FS;
    case Reg::GS: return UC_X86_REG_GS;
    }
    return UC_X86_REG_INVALID;
}

bool is_segment(Reg r) {
    return r == Reg::CS || r == Reg::DS || r == Reg::ES || r == Reg::SS || r == Reg::FS || r == Reg::GS;
}

uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

const char* to_string(StopReason r) {
    switch (r) {
    case StopReason::Exited: return "exited";
    case StopReason::HostCall: return "host call";
    case StopReason::Limit: return "limit";
    case StopReason::Timeout: return "timeout";
    case StopReason::Condition: return "condition";
    case StopReason::Fault: return "fault";
    }
    return "?";
}

// Unicorn callbacks. They run inside uc_emu_start.
struct Machine::Impl {
    // Counts every instruction before it runs; stopping here leaves it unrun,
    // so the count is exact at every stop.
    static void code(uc_engine* uc, uint64_t address, uint32_t, void* p) {
        auto* m = static_cast<Machine*>(p);
        if (m->icount_ >= m->stop_at_) {
            m->stop_ = Stop::Slice;
            uc_emu_stop(uc);
            return;
        }
        if (m->irq_wait_ && !m->pic_->irq0_blocked() && irq_window(m)) {
            m->stop_ = Stop::Slice;
            uc_emu_stop(uc);
            return;
        }
        if (!m->watches_.empty()) {
            auto w = m->watches_.find(uint32_t(address));
            if (w != m->watches_.end()) w->second.push_back(m->icount_);
        }
        m->icount_++;
        m->last_pc_ = address;
    }

    // IF set and the previous instruction opens no one-instruction shadow
    // (sti, mov ss, pop ss).
    static bool irq_window(Machine* m) {
        uint32_t fl = 0;
        uc_reg_read(m->uc_, UC_X86_REG_EFLAGS, &fl);
        if (!(fl & IF)) return false;
        if (m->icount_ == 0) return true;
        uint8_t op[2] = {};
        if (uc_mem_read(m->uc_, m->last_pc_, op, 2) != UC_ERR_OK) return true;
        if (op[0] == 0xFB || op[0] == 0x17) return false;
        if (op[0] == 0x8E && ((op[1] >> 3) & 7) == 2) return false;
        return true;
    }

    static void intr(uc_engine*, uint32_t intno, void* p) { static_cast<Machine*>(p)->on_interrupt(intno); }

    static uint32_t in(uc_engine*, uint32_t port, int size, void* p) {
        return static_cast<Machine*>(p)->port_in(uint16_t(port), size);
    }
    static void out(uc_engine*, uint32_t port, int size, uint32_t value, void* p) {
        static_cast<Machine*>(p)->port_out(uint16_t(port), size, value);
    }

    static bool unmapped(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* p) {
        auto* m = static_cast<Machine*>(p);
        bool write = type == UC_MEM_WRITE_UNMAPPED;
        m->record_violation(uint32_t(address), unsigned(size), write, true);
        m->fault_ = std::string(type == UC_MEM_FETCH_UNMAPPED ? "fetch from" : write ? "write to" : "read of") +
                    " unmapped memory";
        return false;
    }
    static bool prot(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* p) {
        auto* m = static_cast<Machine*>(p);
        bool write = type == UC_MEM_WRITE_PROT;
        m->record_violation(uint32_t(address), unsigned(size), write, false);
        m->fault_ = write ? "write to ROM" : "protected access";
        return false;
    }

    static uint64_t p0_read(uc_engine*, uint64_t off, unsigned size, void* p) {
        return static_cast<Machine*>(p)->page0_read(off, size);
    }
    static void p0_write(uc_engine*, uint64_t off, unsigned size, uint64_t v, void* p) {
        static_cast<Machine*>(p)->page0_write(off, size, v);
    }
    static uint64_t win_read(uc_engine*, uint64_t off, unsigned size, void* p) {
        return static_cast<Machine*>(p)->window_read(off, size);
    }
    static void win_write(uc_engine*, uint64_t off, unsigned size, uint64_t v, void* p) {
        static_cast<Machine*>(p)->window_write(off, size, v);
    }
};

std::vector<AllowedRange> default_allowed() {
    return {
        {0x070, 0x074, true, true},   // IVT entry 1Ch
        {0x41A, 0x41E, true, true},   // keyboard buffer head and tail
        {0x41E, 0x43E, true, false},  // keyboard buffer
        {0x450, 0x452, true, true},   // cursor of page 0
        {0x46C, 0x470, true, false},  // tick count
    };
}

Machine::Machine(const Scenario& scenario) : scenario_(scenario) {
    // Unicorn maps whole 4 KiB pages, so the segment starts on one.
    if (scenario_.psp_segment < 0x1000 || scenario_.psp_segment > 0x9000 || (scenario_.psp_segment & 0xFF))
        throw std::runtime_error("psp_segment must be a multiple of 100h from 1000h to 9000h");
    if (scenario_.cpu_hz == 0) throw std::runtime_error("cpu_hz must be positive");
    allowed_ = scenario_.allowed;
    ports_.assign(0x10000, nullptr);
    vga_ = std::make_unique<Vga>(*this);
    pit_ = std::make_unique<Pit>(*this);
    pic_ = std::make_unique<Pic>();
    window_ = vga_.get();
    attach_ports(0x20, 0x21, pic_.get());
    attach_ports(0x40, 0x43, pit_.get());
    attach_ports(0x61, 0x61, pit_.get());
    attach_ports(0x3C4, 0x3C5, vga_.get());
    attach_ports(0x3C6, 0x3C9, vga_.get());
    attach_ports(0x3CE, 0x3CF, vga_.get());
    attach_ports(0x3D4, 0x3D5, vga_.get());
    attach_ports(0x3DA, 0x3DA, vga_.get());

    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
    map_memory();
    build_rom();
    set_ivt_defaults();
    init_bda();
    set_mode(3);
    vbe_ = std::make_unique<VbeFirmware>(*this, scenario_.vbe);
    vbe_->apply_start_mode();
    mode_sets_.clear();

    if (scenario_.seconds > 0) limit_ = uint64_t(std::llround(scenario_.seconds * double(scenario_.cpu_hz)));
    if (scenario_.max_instructions) limit_ = std::min(limit_, scenario_.max_instructions);
    for (const auto& k : scenario_.keys) schedule_key(k.at, k.scan, k.ascii);
    next_tick_at_ = tick_time(1);
}

Machine::~Machine() {
    if (uc_) uc_close(uc_);
}

void Machine::map_memory() {
    check(uc_mmio_map(uc_, 0, 0x1000, Impl::p0_read, this, Impl::p0_write, this), "map page 0");
    check(uc_mem_map(uc_, program(0), 0x10000, UC_PROT_ALL), "map program segment");
    check(uc_mmio_map(uc_, kWindow, 0x10000, Impl::win_read, this, Impl::win_write, this), "map A000h");
    check(uc_mem_map(uc_, kText, kTextSize, UC_PROT_READ | UC_PROT_WRITE), "map B800h");
    check(uc_mem_map(uc_, kRom, 0x10000, UC_PROT_ALL), "map ROM");

    uc_hook h;
    check(uc_hook_add(uc_, &h, UC_HOOK_CODE, (void*)Impl::code, this, 1, 0), "code hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_INTR, (void*)Impl::intr, this, 1, 0), "intr hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_INSN, (void*)Impl::in, this, 1, 0, UC_X86_INS_IN), "in hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_INSN, (void*)Impl::out, this, 1, 0, UC_X86_INS_OUT), "out hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_MEM_UNMAPPED, (void*)Impl::unmapped, this, 1, 0), "unmapped hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_MEM_PROT, (void*)Impl::prot, this, 1, 0), "prot hook");
}

void Machine::build_rom() {
    std::vector<uint8_t> rom(0x10000, 0xFF);
    std::copy(std::begin(kRomCode), std::end(kRomCode), rom.begin());
    std::copy(std::begin(kFont), std::end(kFont), rom.begin() + kFontOff);
    const char date[] = "01/01/92";
    std::memcpy(&rom[0xFFF5], date, 8);
    rom[0xFFFE] = 0xFC;   // AT class
    check(uc_mem_write(uc_, kRom, rom.data(), rom.size()), "write ROM");
    check(uc_mem_protect(uc_, kRom, 0x10000, UC_PROT_READ | UC_PROT_EXEC), "protect ROM");
}

FarPtr Machine::default_vector(uint8_t n) const {
    if (n == 0x08) return {kRomSeg, kTimerOff};
    return {kRomSeg, uint16_t(kIretTable + n)};
}

FarPtr Machine::rom_font() const { return {kRomSeg, kFontOff}; }

FarPtr Machine::vector(uint8_t n) const { return {read16(n * 4u + 2), read16(n * 4u)}; }

void Machine::set_ivt_defaults() {
    for (int n = 0; n < 256; n++) {
        FarPtr v = default_vector(uint8_t(n));
        write16(n * 4u, v.off);
        write16(n * 4u + 2, v.seg);
    }
}

void Machine::init_bda() {
    write16(0x410, 0x0020);   // equipment: 80x25 colour
    write16(0x413, 640);      // KiB of conventional memory
    write16(0x41A, 0x001E);
    write16(0x41C, 0x001E);
    write16(0x480, 0x001E);
    write16(0x482, 0x003E);
    write16(0x463, 0x03D4);   // CRTC base
    write8(0x484, 24);
    write8(0x485, 16);
    write16(0x460, 0x0607);
    double t = std::fmod(std::max(0.0, scenario_.start_time), 86400.0);
    // The BIOS converts the clock at its own 1800B0h ticks a day.
    write32(0x46C, uint32_t(t * 0x1800B0 / 86400.0));
}

void Machine::rom_write(uint16_t offset, const void* data, size_t n) {
    if (size_t(offset) + n > 0x10000) throw std::out_of_range("ROM write past the segment");
    // Unicorn lets the host write read-only memory.
    check(uc_mem_write(uc_, kRom + offset, data, n), "ROM write");
}

void Machine::firmware_bytes(uint32_t a, const void* data, size_t n) {
    if (n == 0) return;
    uint32_t end = a + uint32_t(n);
    auto overlaps = [&](uint32_t b, uint32_t e) { return a < e && end > b; };
    if (end > 0x100000 || overlaps(0, 0x1000) || overlaps(program(0), program(0) + 0x10000) ||
        overlaps(kWindow, kWindow + 0x10000) || overlaps(kText, kText + kTextSize) || overlaps(kRom, kRom + 0x2000) ||
        overlaps(kRom + 0xFFE0, 0x100000))
        throw std::invalid_argument("firmware data would overlap memory in use");
    if (a >= kRom) {
        rom_write(uint16_t(a - kRom), data, n);
        return;
    }
    for (uint32_t page = a & ~0xFFFu; page < end; page += 0x1000) {
        if (std::find(firmware_pages_.begin(), firmware_pages_.end(), page) != firmware_pages_.end()) continue;
        check(uc_mem_map(uc_, page, 0x1000, UC_PROT_READ), "map firmware data");
        std::vector<uint8_t> zero(0x1000, 0);
        check(uc_mem_write(uc_, page, zero.data(), zero.size()), "clear firmware data");
        firmware_pages_.push_back(page);
        allow(page, page + 0x1000, true, false);
    }
    check(uc_mem_write(uc_, a, data, n), "write firmware data");
}

void Machine::firmware_stray_store(uint32_t a, unsigned size) {
    uint8_t probe;
    bool mapped = a < 0x1000 || (a >= kWindow && a < kWindow + 0x10000) || uc_mem_read(uc_, a, &probe, 1) == UC_ERR_OK;
    record_violation(a, size, true, !mapped);
    if (!mapped) {
        fault_ = "firmware store to unmapped memory (ES:DI)";
        stop_ = Stop::Fault;
        uc_emu_stop(uc_);
    }
}

void Machine::power_on_mode(uint8_t mode) {
    set_mode(mode);
    mode_sets_.pop_back();
}

void Machine::attach_ports(uint16_t first, uint16_t last, PortDevice* dev) {
    for (uint32_t p = first; p <= last; p++) ports_[p] = dev;
}

void Machine::add_service(uint8_t vector, ServiceHandler handler) {
    service_handlers_.emplace_back(vector, std::move(handler));
}

void Machine::schedule_key(double at, uint8_t scan, uint8_t ascii) {
    if (!(at >= 0)) throw std::runtime_error("key time must be >= 0");
    KeyPress k{at, scan, ascii};
    auto pos = std::upper_bound(keys_.begin() + long(next_key_), keys_.end(), k,
                                [](const KeyPress& a, const KeyPress& b) { return a.at < b.at; });
    keys_.insert(pos, k);
}

uint64_t Machine::at_seconds(double s) const { return uint64_t(std::llround(s * double(scenario_.cpu_hz))); }

uint64_t Machine::tick_time(uint64_t k) const {
    unsigned __int128 base = (unsigned __int128)k * scenario_.cpu_hz * 65536u / 1193182u;
    uint64_t t = scenario_.tick_phase + uint64_t(base);
    if (scenario_.tick_jitter) t += splitmix(scenario_.tick_seed * 0x100000001B3ull ^ k) % (scenario_.tick_jitter + 1);
    return t;
}

const std::vector<ToneEvent>& Machine::tone_events() const { return pit_->tone_events(); }

// ---- loading ----

void Machine::load_com(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    load_com_bytes(image);
}

void Machine::load_com_bytes(const std::vector<uint8_t>& image) {
    if (image.size() > 0xFF00 - 2) throw std::runtime_error("image does not fit in the segment");
    image_size_ = image.size();
    std::vector<uint8_t> seg(0x10000, kFill);
    std::fill(seg.begin(), seg.begin() + 0x100, 0);
    seg[0] = 0xCD;   // int 20h
    seg[1] = 0x20;
    uint16_t top = uint16_t(psp_segment() + 0x1000);   // first segment past ours
    seg[2] = uint8_t(top);
    seg[3] = uint8_t(top >> 8);
    std::fill(seg.begin() + 0x5C, seg.begin() + 0x7C, 0);
    seg[0x80] = 0;
    seg[0x81] = 0x0D;
    std::copy(image.begin(), image.end(), seg.begin() + 0x100);
    seg[0xFFFE] = seg[0xFFFF] = 0;   // near return lands on int 20h
    check(uc_mem_write(uc_, program(0), seg.data(), seg.size()), "load");

    // DOS-like entry registers; the upper halves hold leftovers, as they may
    // on a real machine.
    const uint32_t junk = 0x7E570000;
    set_reg(Reg::CS, psp_segment());
    set_reg(Reg::DS, psp_segment());
    set_reg(Reg::ES, psp_segment());
    set_reg(Reg::SS, psp_segment());
    set_reg(Reg::FS, 0);
    set_reg(Reg::GS, 0);
    set_reg(Reg::EAX, junk | 0x0000);
    set_reg(Reg::EBX, junk | 0x0000);
    set_reg(Reg::ECX, junk | 0x00FF);
    set_reg(Reg::EDX, junk | psp_segment());
    set_reg(Reg::ESI, junk | 0x0100);
    set_reg(Reg::EDI, junk | 0xFFFE);
    set_reg(Reg::EBP, junk | 0x091C);
    set_reg(Reg::ESP, junk | 0xFFFE);
    set_reg(Reg::EFLAGS, 0x0202);
    set_reg(Reg::EIP, 0x0100);
}

// ---- registers ----

uint32_t Machine::reg(Reg r) const {
    uint32_t v = 0;
    uc_reg_read(uc_, uc_reg_id(r), &v);
    if (is_segment(r)) return v & 0xFFFF;
    if (r == Reg::EIP) {
        // After a stop with a code hook installed, EIP may hold the linear address.
        if (v > 0xFFFF) v -= current_cs() * 16u;
    }
    return v;
}

uint16_t Machine::current_cs() const {
    uint32_t cs = 0;
    uc_reg_read(uc_, UC_X86_REG_CS, &cs);
    return uint16_t(cs);
}

void Machine::set_reg(Reg r, uint32_t value) {
    if (is_segment(r)) value &= 0xFFFF;
    check(uc_reg_write(uc_, uc_reg_id(r), &value), "reg write");
}

void Machine::set_flag(uint32_t mask, bool on) {
    uint32_t fl = reg(Reg::EFLAGS);
    set_reg(Reg::EFLAGS, on ? fl | mask : fl & ~mask);
}

// ---- host memory access ----

uint8_t Machine::read8(uint32_t a) const {
    if (a < 0x1000) return page0_[a];
    if (a >= kWindow && a < kWindow + 0x10000) return window_->read8(a - kWindow);
    uint8_t v;
    if (uc_mem_read(uc_, a, &v, 1) != UC_ERR_OK) throw std::out_of_range("host read of unmapped memory");
    return v;
}
uint16_t Machine::read16(uint32_t a) const { return uint16_t(read8(a) | read8(a + 1) << 8); }
uint32_t Machine::read32(uint32_t a) const { return read16(a) | uint32_t(read16(a + 2)) << 16; }

std::vector<uint8_t> Machine::read_bytes(uint32_t a, size_t n) const {
    std::vector<uint8_t> out(n);
    if (a >= 0x1000 && !(a < kWindow + 0x10000 && a + n > kWindow) &&
        uc_mem_read(uc_, a, out.data(), n) == UC_ERR_OK)
        return out;
    for (size_t i = 0; i < n; i++) out[i] = read8(uint32_t(a + i));
    return out;
}

void Machine::write8(uint32_t a, uint8_t v) {
    if (a < 0x1000) {
        page0_[a] = v;
        return;
    }
    if (a >= kWindow && a < kWindow + 0x10000) {
        window_->write8(a - kWindow, v);
        return;
    }
    if (a >= kRom) throw std::out_of_range("host write to ROM");
    if (uc_mem_write(uc_, a, &v, 1) != UC_ERR_OK) throw std::out_of_range("host write to unmapped memory");
}
void Machine::write16(uint32_t a, uint16_t v) {
    write8(a, uint8_t(v));
    write8(a + 1, uint8_t(v >> 8));
}
void Machine::write32(uint32_t a, uint32_t v) {
    write16(a, uint16_t(v));
    write16(a + 2, uint16_t(v >> 16));
}
void Machine::write_bytes(uint32_t a, const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    if (a >= 0x1000 && a + n <= kWindow && uc_mem_write(uc_, a, p, n) == UC_ERR_OK) return;
    for (size_t i = 0; i < n; i++) write8(uint32_t(a + i), p[i]);
}

// ---- guarded page 0, the graphics window, ports ----

bool Machine::guard_allows(uint32_t addr, unsigned size, bool write) const {
    if (last_pc_ >= kRom) return true;   // the ROM's own code
    for (unsigned i = 0; i < size; i++) {
        uint32_t a = addr + i;
        bool ok = false;
        for (const auto& r : allowed_)
            if (a >= r.begin && a < r.end && (write ? r.write : r.read)) {
                ok = true;
                break;
            }
        if (!ok) return false;
    }
    return true;
}

void Machine::record_violation(uint32_t addr, unsigned size, bool write, bool unmapped) {
    Violation v;
    v.address = addr;
    v.write = write;
    v.size = size;
    v.cs = current_cs();
    v.ip = uint16_t(last_pc_ - v.cs * 16u);
    v.instruction = icount_;
    v.unmapped = unmapped;
    violations_.push_back(v);
}

uint64_t Machine::page0_read(uint64_t off, unsigned size) {
    if (!guard_allows(uint32_t(off), size, false)) record_violation(uint32_t(off), size, false, false);
    uint64_t v = 0;
    for (unsigned i = 0; i < size && off + i < 0x1000; i++) v |= uint64_t(page0_[off + i]) << (8 * i);
    return v;
}

void Machine::page0_write(uint64_t off, unsigned size, uint64_t v) {
    if (!guard_allows(uint32_t(off), size, true)) record_violation(uint32_t(off), size, true, false);
    for (unsigned i = 0; i < size && off + i < 0x1000; i++) page0_[off + i] = uint8_t(v >> (8 * i));
}

const std::vector<uint64_t>& Machine::executions(uint32_t linear) const {
    static const std::vector<uint64_t> none;
    auto w = watches_.find(linear);
    return w == watches_.end() ? none : w->second;
}

uint64_t Machine::window_read(uint64_t off, unsigned size) {
    uint64_t v = 0;
    for (unsigned i = 0; i < size; i++) v |= uint64_t(window_->read8(uint32_t(off + i) & 0xFFFF)) << (8 * i);
    return v;
}

void Machine::window_write(uint64_t off, unsigned size, uint64_t v) {
    if (video_log_on_ && off >= video_log_begin_ && off < video_log_end_)
        video_log_.push_back({icount_, uint32_t(off), uint32_t(v), size});
    for (unsigned i = 0; i < size; i++) window_->write8(uint32_t(off + i) & 0xFFFF, uint8_t(v >> (8 * i)));
}

uint32_t Machine::port_in(uint16_t port, int size) {
    uint32_t v = 0;
    bool unknown = false;
    for (int i = 0; i < size; i++) {
        PortDevice* d = ports_[uint16_t(port + i)];
        uint8_t b = 0xFF;
        if (d)
            b = d->in8(uint16_t(port + i));
        else
            unknown = true;
        v |= uint32_t(b) << (8 * i);
    }
    PortAccess a{icount_, port, v, unsigned(size), false};
    if (unknown) unknown_ports_.push_back(a);
    if (port_log_on_) port_log_.push_back(a);
    return v;
}

void Machine::port_out(uint16_t port, int size, uint32_t value) {
    bool unknown = false;
    for (int i = 0; i < size; i++) {
        PortDevice* d = ports_[uint16_t(port + i)];
        if (d)
            d->out8(uint16_t(port + i), uint8_t(value >> (8 * i)));
        else
            unknown = true;
    }
    PortAccess a{icount_, port, value, unsigned(size), true};
    if (unknown) unknown_ports_.push_back(a);
    if (port_log_on_) port_log_.push_back(a);
    // An EOI or unmask may open the way for a pending tick.
    if (port == 0x20 || port == 0x21) irq_wait_ = tick_pending_;
}

// ---- interrupt delivery ----

void Machine::push16(uint16_t v) {
    uint32_t esp = reg(Reg::ESP);
    uint16_t sp = uint16_t(esp - 2);
    write16(linear(uint16_t(reg(Reg::SS)), sp), v);
    set_reg(Reg::ESP, (esp & 0xFFFF0000u) | sp);
}

// Real-mode interrupt entry: FLAGS, CS, IP pushed, IF and TF cleared.
void Machine::dispatch_ivt(uint8_t n, uint16_t ret_ip) {
    uint32_t fl = reg(Reg::EFLAGS);
    push16(uint16_t(fl));
    push16(uint16_t(reg(Reg::CS)));
    push16(ret_ip);
    set_reg(Reg::EFLAGS, fl & ~(IF | TF));
    FarPtr v = vector(n);
    set_reg(Reg::CS, v.seg);
    set_reg(Reg::EIP, v.off);
}

bool Machine::deliver_irq0() {
    dispatch_ivt(0x08, ip());
    pic_->start_irq0();
    tick_pending_ = false;
    ticks_delivered_++;
    return true;
}

void Machine::process_events() {
    while (next_key_ < keys_.size() && at_seconds(keys_[next_key_].at) <= icount_) key_into_buffer(keys_[next_key_++]);
    while (next_tick_at_ <= icount_) {
        ticks_raised_++;
        if (tick_pending_) ticks_lost_++;
        tick_pending_ = true;
        next_tick_k_++;
        next_tick_at_ = std::max(tick_time(next_tick_k_), next_tick_at_ + 1);
    }
    if (tick_pending_ && !pic_->irq0_blocked() && Impl::irq_window(this)) deliver_irq0();
    irq_wait_ = tick_pending_;
}

uint64_t Machine::next_event() const {
    uint64_t t = std::min(next_tick_at_, limit_);
    if (next_key_ < keys_.size()) t = std::min(t, at_seconds(keys_[next_key_].at));
    return t;
}

RunResult Machine::run(uint64_t budget) {
    uint64_t target = budget > UINT64_MAX - icount_ ? UINT64_MAX : icount_ + budget;
    return run_core(target, nullptr, 0);
}

RunResult Machine::run_to(uint64_t instruction) { return run_core(instruction, nullptr, 0); }

RunResult Machine::run_for(double s) { return run(at_seconds(s)); }

RunResult Machine::run_until(const std::function<bool(Machine&)>& pred, uint64_t check_every,
                             uint64_t max_instructions) {
    uint64_t target = max_instructions > UINT64_MAX - icount_ ? UINT64_MAX : icount_ + max_instructions;
    return run_core(target, &pred, std::max<uint64_t>(1, check_every));
}

RunResult Machine::run_core(uint64_t target, const std::function<bool(Machine&)>* pred, uint64_t check_every) {
    auto fault = [&]() { return RunResult{StopReason::Fault, fault_}; };
    if (!fault_.empty()) return fault();
    if (exited_) return {StopReason::Exited, "exit code " + std::to_string(exit_code_)};
    for (;;) {
        process_events();
        if (pred && (*pred)(*this)) return {StopReason::Condition, ""};
        if (icount_ >= limit_) return {StopReason::Timeout, ""};
        if (icount_ >= target) return {StopReason::Limit, ""};

        uint64_t slice_end = std::min(next_event(), target);
        if (pred) slice_end = std::min(slice_end, icount_ + check_every);
        stop_at_ = std::max(slice_end, icount_ + 1);
        stop_ = Stop::None;
        uint16_t cs = uint16_t(reg(Reg::CS));
        uint32_t begin = linear(cs, ip());
        uc_err e = uc_emu_start(uc_, begin, UINT64_MAX, 0, 0);
        // Park EIP as an offset again.
        set_reg(Reg::EIP, ip());
        if (e != UC_ERR_OK) {
            if (fault_.empty()) fault_ = uc_strerror(e);
            char where[64];
            snprintf(where, sizeof where, " at %04X:%04X, instruction %llu", unsigned(reg(Reg::CS)),
                     unsigned(uint16_t(last_pc_ - reg(Reg::CS) * 16)), (unsigned long long)icount_);
            fault_ += where;
            return fault();
        }
        switch (stop_) {
        case Stop::Exit:
            return {StopReason::Exited, "exit code " + std::to_string(exit_code_)};
        case Stop::HostCall:
            return {StopReason::HostCall, ""};
        case Stop::Fault:
            return fault();
        case Stop::Wait: {
            // A keyboard read on an empty buffer: time passes until the next
            // key or tick; the BIOS waits with interrupts enabled.
            uint64_t t = std::min(next_event(), target);
            if (t > icount_) {
                idle_ += t - icount_;
                icount_ = t;
            }
            while (next_key_ < keys_.size() && at_seconds(keys_[next_key_].at) <= icount_)
                key_into_buffer(keys_[next_key_++]);
            if (next_tick_at_ <= icount_ && !pic_->irq0_blocked()) {
                process_events();
                if (tick_pending_) deliver_irq0();
            }
            break;
        }
        case Stop::Slice:
            break;
        case Stop::None: {
            // Unicorn returns on its own after hlt.
            uint8_t op = read8(linear(uint16_t(reg(Reg::CS)), uint16_t(ip() - 1)));
            if (op != 0xF4) {
                fault_ = "emulation stopped unexpectedly";
                return fault();
            }
            if (!(reg(Reg::EFLAGS) & IF)) {
                fault_ = "hlt with interrupts disabled";
                return fault();
            }
            // A tick already pending ends the halt at once.
            if (tick_pending_ && !pic_->irq0_blocked()) break;
            uint64_t t = std::min(next_event(), target);
            if (t > icount_) {
                idle_ += t - icount_;
                icount_ = t;
            }
            break;
        }
        }
    }
}

// ---- screens ----

std::vector<uint16_t> Machine::text_cells() const {
    std::vector<uint16_t> cells(2000);
    auto bytes = read_bytes(kText, 4000);
    for (int i = 0; i < 2000; i++) cells[i] = uint16_t(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    return cells;
}

std::string Machine::text_row(int row) const {
    auto bytes = read_bytes(kText + uint32_t(row) * 160, 160);
    std::string s(80, ' ');
    for (int c = 0; c < 80; c++) s[c] = char(bytes[c * 2]);
    return s;
}

bool Machine::screenshot(const std::string& path) const { return write_png(render_screen(*this), path); }

}  // namespace testpc

/*
 * Routes host and CPU accesses to two kinds of storage: page 0 and the graphics window are handled
 * by callbacks here, the rest is plain memory held by Unicorn. CPU accesses to the first kind
 * arrive through the Mmio functions, so the guard check and the store log happen there. Host
 * accesses skip those callbacks and go straight to page0_, the window or the engine. The
 * constructor does the fixed mapping, so the ROM can be filled first and protected afterwards,
 * while firmware data pages are mapped on demand.
 */
#include "testpc/memory.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "testpc/cpu.h"
#include "testpc/guard.h"
#include "testpc/memory_map.h"

namespace testpc {

namespace {

// Turns any Unicorn error into an exception, so a failed mapping or hook stops the setup instead
// of leaving a half-built machine.
void check(uc_err e, const char* what) {
    if (e != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(e));
}

bool in_window(uint32_t a) { return a >= kWindowBase && a < kWindowBase + kWindowSize; }

}  // namespace

// Unicorn takes plain C function pointers, so these static functions turn its user pointer back
// into the Memory and forward the call. That pointer is the this given at registration, so the
// object must stay at its address while the engine can run.
struct Memory::Mmio {
    static uint64_t p0_read(uc_engine*, uint64_t off, unsigned size, void* p) {
        return static_cast<Memory*>(p)->page0_read(off, size);
    }
    static void p0_write(uc_engine*, uint64_t off, unsigned size, uint64_t v, void* p) {
        static_cast<Memory*>(p)->page0_write(off, size, v);
    }
    static uint64_t win_read(uc_engine*, uint64_t off, unsigned size, void* p) {
        return static_cast<Memory*>(p)->window_read(off, size);
    }
    static void win_write(uc_engine*, uint64_t off, unsigned size, uint64_t v, void* p) {
        static_cast<Memory*>(p)->window_write(off, size, v);
    }
    static void text_write(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t v, void* p) {
        static_cast<Memory*>(p)->text_write(address, unsigned(size), uint64_t(v));
    }
};

// The engine behind cpu must already exist. Unicorn maps whole 4 KB pages and refuses overlaps, so
// program_base must be a multiple of 1000h and its 64 KB must miss the other regions, or this
// throws.
Memory::Memory(Cpu& cpu, Guard& guard, uint32_t program_base) : cpu_(cpu), guard_(guard), program_base_(program_base) {
    uc_engine* uc = cpu_.engine();
    check(uc_mmio_map(uc, 0, kPage0Size, Mmio::p0_read, this, Mmio::p0_write, this), "map page 0");
    check(uc_mem_map(uc, program_base_, kSegmentSize, UC_PROT_ALL), "map program segment");
    check(uc_mmio_map(uc, kWindowBase, kWindowSize, Mmio::win_read, this, Mmio::win_write, this), "map A000h");
    check(uc_mem_map(uc, kTextBase, kTextSize, UC_PROT_READ | UC_PROT_WRITE), "map B800h");
    check(uc_mem_map(uc, kRomBase, kRomSize, UC_PROT_ALL), "map ROM");
}

uint8_t Memory::read8(uint32_t a) const {
    if (a < kPage0Size) return page0_[a];
    // Needs a window set beforehand, since window_ starts null and is used here without a test.
    if (in_window(a)) return window_->read8(a - kWindowBase);
    uint8_t v;
    if (uc_mem_read(cpu_.engine(), a, &v, 1) != UC_ERR_OK) throw std::out_of_range("host read of unmapped memory");
    return v;
}
// Little-endian, with each byte routed on its own, so a word at 0FFFh takes its low byte from
// page0_ and its high byte from 1000h.
uint16_t Memory::read16(uint32_t a) const { return uint16_t(read8(a) | read8(a + 1) << 8); }
uint32_t Memory::read32(uint32_t a) const { return read16(a) | uint32_t(read16(a + 2)) << 16; }

std::vector<uint8_t> Memory::read_bytes(uint32_t a, size_t n) const {
    std::vector<uint8_t> out(n);
    // One bulk read serves a range that touches neither page 0 nor the window. If the engine
    // refuses it, the loop below repeats it byte by byte and throws at the first unmapped address.
    if (a >= kPage0Size && !(a < kWindowBase + kWindowSize && a + n > kWindowBase) &&
        uc_mem_read(cpu_.engine(), a, out.data(), n) == UC_ERR_OK)
        return out;
    for (size_t i = 0; i < n; i++) out[i] = read8(uint32_t(a + i));
    return out;
}

void Memory::write8(uint32_t a, uint8_t v) {
    if (a < kPage0Size) {
        page0_[a] = v;
        return;
    }
    if (in_window(a)) {
        window_->write8(a - kWindowBase, v);
        return;
    }
    // Tested before the engine is asked, because Unicorn would accept a host write to protected
    // memory.
    if (a >= kRomBase) throw std::out_of_range("host write to ROM");
    if (uc_mem_write(cpu_.engine(), a, &v, 1) != UC_ERR_OK) throw std::out_of_range("host write to unmapped memory");
}
void Memory::write16(uint32_t a, uint16_t v) {
    write8(a, uint8_t(v));
    write8(a + 1, uint8_t(v >> 8));
}
void Memory::write32(uint32_t a, uint32_t v) {
    write16(a, uint16_t(v));
    write16(a + 2, uint16_t(v >> 16));
}
void Memory::write_bytes(uint32_t a, const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    // The bulk path covers only ranges wholly between page 0 and the window. Others go byte by
    // byte, and if one byte throws, those before it stay written.
    if (a >= kPage0Size && a + n <= kWindowBase && uc_mem_write(cpu_.engine(), a, p, n) == UC_ERR_OK) return;
    for (size_t i = 0; i < n; i++) write8(uint32_t(a + i), p[i]);
}

uint64_t Memory::page0_read(uint64_t off, unsigned size) {
    // The guard sees the access before any data moves. Bytes past the end of the page read as zero
    // and, in page0_write, are dropped.
    guard_.check(uint32_t(off), size, false);
    uint64_t v = 0;
    for (unsigned i = 0; i < size && off + i < kPage0Size; i++) v |= uint64_t(page0_[off + i]) << (8 * i);
    return v;
}

void Memory::page0_write(uint64_t off, unsigned size, uint64_t v) {
    guard_.check(uint32_t(off), size, true);
    for (unsigned i = 0; i < size && off + i < kPage0Size; i++) page0_[off + i] = uint8_t(v >> (8 * i));
}

uint64_t Memory::window_read(uint64_t off, unsigned size) {
    uint64_t v = 0;
    // Offsets wrap within 64 KB: a word read at FFFFh takes its high byte from offset 0.
    for (unsigned i = 0; i < size; i++) v |= uint64_t(window_->read8(uint32_t(off + i) & 0xFFFF)) << (8 * i);
    return v;
}

void Memory::window_write(uint64_t off, unsigned size, uint64_t v) {
    // Only the starting offset is compared with the range, so a store that begins below
    // video_log_begin_ and reaches into it is not logged.
    if (video_log_on_ && off >= video_log_begin_ && off < video_log_end_)
        video_log_.push_back({cpu_.now(), uint32_t(off), uint32_t(v), size});
    for (unsigned i = 0; i < size; i++) window_->write8(uint32_t(off + i) & 0xFFFF, uint8_t(v >> (8 * i)));
}

void Memory::set_text_log(bool on) {
    // The hook handle doubles as the on/off state, so repeating a setting does nothing and cannot
    // add a second hook. Unicorn's end address is inclusive, hence the -1 below.
    if (on == (text_hook_ != 0)) return;
    uc_engine* uc = cpu_.engine();
    if (on) {
        uc_hook h = 0;
        check(
            uc_hook_add(uc, &h, UC_HOOK_MEM_WRITE, (void*)Mmio::text_write, this, kTextBase, kTextBase + kTextSize - 1),
            "text store hook");
        text_hook_ = h;
    } else {
        check(uc_hook_del(uc, text_hook_), "text store hook");
        text_hook_ = 0;
    }
}

void Memory::text_write(uint64_t address, unsigned size, uint64_t v) {
    text_log_.push_back({cpu_.now(), uint32_t(address - kTextBase), uint32_t(v), size});
}

void Memory::rom_write(uint16_t offset, const void* data, size_t n) {
    // Added as size_t so the sum cannot wrap at 16 bits: offset FFF0h with 20h bytes gives 10010h
    // and throws, while 10h bytes just fit.
    if (size_t(offset) + n > kRomSize) throw std::out_of_range("ROM write past the segment");
    // Unicorn lets the host write read-only memory.
    check(uc_mem_write(cpu_.engine(), kRomBase + offset, data, n), "ROM write");
}

void Memory::protect_rom() {
    check(uc_mem_protect(cpu_.engine(), kRomBase, kRomSize, UC_PROT_READ | UC_PROT_EXEC), "protect ROM");
}

void Memory::firmware_bytes(uint32_t a, const void* data, size_t n) {
    if (n == 0) return;
    uint32_t end = a + uint32_t(n);
    // Both ranges are half-open, so data that ends exactly where a region begins passes.
    auto overlaps = [&](uint32_t b, uint32_t e) { return a < e && end > b; };
    // The ROM's code and tables below 2000h and its date and model bytes are in use.
    if (end > kMemoryEnd || overlaps(0, kPage0Size) || overlaps(program_base_, program_base_ + kSegmentSize) ||
        overlaps(kWindowBase, kWindowBase + kWindowSize) || overlaps(kTextBase, kTextBase + kTextSize) ||
        overlaps(kRomBase, kRomBase + 0x2000) || overlaps(kRomBase + 0xFFE0, kMemoryEnd))
        throw std::invalid_argument("firmware data would overlap memory in use");
    // Data starting below the ROM and running into it was rejected above, so the start address
    // alone decides.
    if (a >= kRomBase) {
        rom_write(uint16_t(a - kRomBase), data, n);
        return;
    }
    uc_engine* uc = cpu_.engine();
    // Visits each page the data touches: 20h bytes at C0FF0h map C0000h and C1000h. Pages mapped
    // by an earlier call are skipped, as mapping them again would fail and clearing them would
    // lose their data.
    for (uint32_t page = a & ~0xFFFu; page < end; page += 0x1000) {
        if (std::find(firmware_pages_.begin(), firmware_pages_.end(), page) != firmware_pages_.end()) continue;
        check(uc_mem_map(uc, page, 0x1000, UC_PROT_READ), "map firmware data");
        std::vector<uint8_t> zero(0x1000, 0);
        check(uc_mem_write(uc, page, zero.data(), zero.size()), "clear firmware data");
        firmware_pages_.push_back(page);
        guard_.allow(page, page + 0x1000, true, false);
    }
    check(uc_mem_write(uc, a, data, n), "write firmware data");
}

void Memory::firmware_stray_store(uint32_t a, unsigned size) {
    uint8_t probe;
    // Page 0 and the window are known by address; elsewhere a one-byte trial read tells whether
    // the first byte is mapped. The violation is recorded either way, before a possible fault.
    bool mapped = a < kPage0Size || in_window(a) || uc_mem_read(cpu_.engine(), a, &probe, 1) == UC_ERR_OK;
    guard_.record(a, size, true, !mapped);
    if (!mapped) cpu_.fault("firmware store to unmapped memory (ES:DI)");
}

}  // namespace testpc

#include "testpc/vbe.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "testpc/bios.h"
#include "testpc/cpu.h"
#include "testpc/memory.h"
#include "testpc/memory_map.h"
#include "testpc/rom.h"
#include "testpc/vga.h"

namespace testpc {

namespace {

// The firmware's strings in ROM, 64 bytes each.
constexpr uint16_t kOemStringOff = kRomStrings;
constexpr uint16_t kVendorOff = kRomStrings + 0x40;
constexpr uint16_t kProductOff = kRomStrings + 0x80;
constexpr uint16_t kRevisionOff = kRomStrings + 0xC0;
constexpr size_t kInfoBlockListOff = 0x22;  // reserved area of the VbeInfoBlock
constexpr size_t kInfoBlockListMax = 111;
constexpr size_t kRomListMax = (kRomModeListEnd - kRomModeList.offset) / 2;
constexpr size_t kFarListMax = 0x8000;

}  // namespace

// ---- configuration ----

VbeFirmware::VbeFirmware(Cpu& cpu, Memory& memory, Vga& vga, Bios& bios, const VbeConfig& config)
    : cpu_(cpu),
      memory_(memory),
      vga_(vga),
      bios_(bios),
      config_(config),
      window_(size_t(config_.total_memory) * 0x10000) {}

void VbeFirmware::power_on() {
    write_rom_strings();
    place_mode_list();
    apply_start_mode();
}

void VbeFirmware::write_rom_strings() {
    auto put = [&](uint16_t off, const std::string& s) {
        uint8_t buf[64] = {};
        std::memcpy(buf, s.data(), std::min<size_t>(s.size(), 63));
        memory_.rom_write(off, buf, sizeof buf);
    };
    put(kOemStringOff, config_.oem_string);
    put(kVendorOff, config_.oem_vendor_name);
    put(kProductOff, config_.oem_product_name);
    put(kRevisionOff, config_.oem_product_rev);
}

void VbeFirmware::set_oem_string(const std::string& s) {
    config_.oem_string = s;
    write_rom_strings();
}

void VbeFirmware::set_total_memory(uint16_t blocks) {
    config_.total_memory = blocks;
    window_.memory().assign(size_t(blocks) * 0x10000, 0);
}

void VbeFirmware::describe(uint16_t mode, const ModeInfo& info) {
    config_.modes[mode] = info;
    refresh_windows();
}

void VbeFirmware::forget(uint16_t mode) {
    config_.modes.erase(mode);
    refresh_windows();
}

void VbeFirmware::clear_modes() {
    config_.modes.clear();
    refresh_windows();
}

void VbeFirmware::set_mode_list(const std::vector<uint16_t>& words, ModeListPlace place, FarPtr at) {
    size_t max = place == ModeListPlace::Rom         ? kRomListMax
                 : place == ModeListPlace::InfoBlock ? kInfoBlockListMax
                                                     : kFarListMax;
    if (words.size() > max)
        throw std::invalid_argument("VBE mode list of " + std::to_string(words.size()) +
                                    " words does not fit; at most " + std::to_string(max) + " there");
    // Words of an earlier far list are wiped, so nothing stale looks like a list.
    if (config_.mode_list_place == ModeListPlace::Far && list_bytes_mapped_) {
        std::vector<uint8_t> zero(2);
        FarPtr old = config_.mode_list_at;
        for (uint32_t i = 0; i < list_bytes_mapped_; i++)
            memory_.firmware_bytes(linear_address(old.segment, uint16_t(old.offset + i)), zero.data(), 1);
        list_bytes_mapped_ = 0;
    }
    VbeConfig old = config_;
    config_.mode_list = words;
    config_.mode_list_place = place;
    config_.mode_list_at = at;
    try {
        place_mode_list();
    } catch (...) {
        // A list that cannot go there leaves the one before in place.
        config_ = old;
        place_mode_list();
        throw;
    }
}

void VbeFirmware::place_mode_list() {
    const auto& words = config_.mode_list;
    switch (config_.mode_list_place) {
        case ModeListPlace::Rom: {
            if (words.size() > kRomListMax) throw std::invalid_argument("VBE mode list too long for the ROM");
            // The rest of the area reads as mode 0000h, not as an end marker.
            std::vector<uint8_t> area(kRomModeListEnd - kRomModeList.offset, 0);
            for (size_t i = 0; i < words.size(); i++) put16(area.data(), i * 2, words[i]);
            memory_.rom_write(kRomModeList.offset, area.data(), area.size());
            list_address_ = kRomModeList;
            break;
        }
        case ModeListPlace::InfoBlock:
            if (words.size() > kInfoBlockListMax)
                throw std::invalid_argument("VBE mode list too long for the info block");
            list_address_ = {};
            break;
        case ModeListPlace::Far: {
            if (words.size() > kFarListMax) throw std::invalid_argument("VBE mode list longer than a segment");
            FarPtr at = config_.mode_list_at;
            // Within the segment the offset wraps, as the program's 16-bit index does.
            uint32_t n = uint32_t(words.size()) * 2;
            uint32_t first = std::min<uint32_t>(n, 0x10000u - at.offset);
            std::vector<uint8_t> bytes(n);
            for (size_t i = 0; i < words.size(); i++) put16(bytes.data(), i * 2, words[i]);
            memory_.firmware_bytes(Linear(at), bytes.data(), first);
            if (n > first) memory_.firmware_bytes(linear_address(at.segment, 0), bytes.data() + first, n - first);
            list_bytes_mapped_ = n;
            list_address_ = at;
            break;
        }
    }
}

void VbeFirmware::set_start_mode(uint16_t mode, uint16_t flags) {
    config_.start_mode = mode;
    config_.start_mode_flags = flags;
    apply_start_mode();
}

void VbeFirmware::apply_start_mode() {
    uint16_t mode = config_.start_mode;
    if (mode == 0x03 || mode == 0x13) {
        bios_.power_on_mode(uint8_t(mode));
    } else if (mode >= 0x100) {
        // A VBE mode set loads the 256-colour palette, as mode 13h does.
        vga_.set_mode(0x13, true);
        std::fill(framebuffer().begin(), framebuffer().end(), 0);
    }
    current_mode_ = mode;
    start_mode_current_ = true;
    position_[0] = config_.window_a_position;
    position_[1] = config_.window_b_position;
    refresh_windows();
    if (vbe_mode_active())
        memory_.set_video_window(&window_);
    else
        memory_.set_video_window(&vga_);
}

void VbeFirmware::force_result(uint8_t function, uint32_t call, uint16_t ax) {
    config_.forced.push_back({function, call, ax});
}

void VbeFirmware::set_window_position(int window, uint16_t position) {
    position_[window & 1] = position;
    refresh_windows();
}

const ModeInfo* VbeFirmware::mode_info(uint16_t mode) const {
    auto it = config_.modes.find(mode);
    return it == config_.modes.end() ? nullptr : &it->second;
}

uint32_t VbeFirmware::calls_of(uint8_t function) const {
    auto it = counts_.find(function);
    return it == counts_.end() ? 0 : it->second;
}

// ---- the banked window ----

void VbeFirmware::refresh_windows() { window_.map(active_mode_info(), position_); }

uint16_t VbeFirmware::move_window(uint8_t window, uint16_t position, WindowMoveHow how, uint16_t cs, uint16_t ip) {
    position_[window] = position;
    refresh_windows();
    moves_.push_back({cpu_.now(), window, position, how, cs, ip});
    return position;
}

void VbeFirmware::bios_mode_set(uint8_t mode) {
    current_mode_ = mode;
    start_mode_current_ = false;
    position_[0] = position_[1] = 0;
    refresh_windows();
}

void VbeFirmware::window_call() {
    uint16_t bx = uint16_t(cpu_.reg(Reg::EBX)), dx = uint16_t(cpu_.reg(Reg::EDX));
    uint32_t sp = linear_address(uint16_t(cpu_.reg(Reg::SS)), uint16_t(cpu_.reg(Reg::ESP)));
    uint16_t ret_ip = memory_.read16(sp), ret_cs = memory_.read16(sp + 2);
    uint8_t bh = uint8_t(bx >> 8), bl = uint8_t(bx);
    if (!config_.present || bl > 1) return;
    if (bh == 0x00) {
        move_window(bl, dx, WindowMoveHow::FarCall, ret_cs, ret_ip);
    } else if (bh == 0x01) {
        cpu_.set_reg(Reg::EDX, (cpu_.reg(Reg::EDX) & 0xFFFF0000u) | position_[bl]);
    }
}

// ---- firmware calls ----

bool VbeFirmware::store(uint16_t seg, uint16_t off, const uint8_t* data, size_t n) {
    uint32_t lo = memory_.program_base(), hi = lo + kSegmentSize;
    for (size_t i = 0; i < n; i++) {
        uint32_t a = linear_address(seg, uint16_t(off + i));
        if (a < lo || a >= hi) {
            memory_.firmware_stray_store(a, unsigned(n - i));
            return false;
        }
        memory_.write8(a, data[i]);
    }
    return true;
}

VbeCall VbeFirmware::call_at_int() const {
    VbeCall c;
    c.instruction = cpu_.now();
    c.ax = uint16_t(cpu_.reg(Reg::EAX));
    c.bx = uint16_t(cpu_.reg(Reg::EBX));
    c.cx = uint16_t(cpu_.reg(Reg::ECX));
    c.dx = uint16_t(cpu_.reg(Reg::EDX));
    c.es = uint16_t(cpu_.reg(Reg::ES));
    c.di = uint16_t(cpu_.reg(Reg::EDI));
    c.function = uint8_t(c.ax);
    c.ax_out = c.ax;
    c.bx_out = c.bx;
    c.dx_out = c.dx;
    return c;
}

VbeFirmware::Handler VbeFirmware::handler(uint8_t function) {
    switch (function) {
        case kVbeControllerInfo: return &VbeFirmware::controller_info;
        case kVbeModeInfo: return &VbeFirmware::mode_info_call;
        case kVbeCurrentMode: return &VbeFirmware::current_mode_call;
        case kVbeWindowControl: return &VbeFirmware::window_control;
    }
    return nullptr;
}

// A forced result for this very call wins over one for every call.
const VbeForcedResult* VbeFirmware::forced_result(uint8_t function, uint32_t index) const {
    const VbeForcedResult* every = nullptr;
    const VbeForcedResult* this_one = nullptr;
    for (const auto& f : config_.forced) {
        if (f.function != function) continue;
        if (f.call == index) this_one = &f;
        if (f.call == 0) every = &f;
    }
    return this_one ? this_one : every;
}

bool VbeFirmware::int10() {
    uint32_t eax = cpu_.reg(Reg::EAX);
    VbeCall c = call_at_int();
    if (!config_.present) {
        // A plain VGA BIOS returns from AH=4Fh with the registers as they came.
        calls_.push_back(c);
        return true;
    }
    Handler h = handler(c.function);
    if (!h) return false;
    c.index = ++counts_[c.function];
    const VbeForcedResult* forced = forced_result(c.function, c.index);
    c.forced = forced != nullptr;
    c.ax_out = forced && forced->ax != kVbeSuccess ? forced->ax : (this->*h)(c);
    cpu_.set_reg(Reg::EAX, (eax & 0xFFFF0000u) | c.ax_out);
    calls_.push_back(c);
    return true;
}

uint16_t VbeFirmware::controller_info(VbeCall& c) {
    uint8_t b[512] = {};
    size_t size = config_.version >= 0x0200 ? 512 : 256;
    std::memcpy(b, "VESA", 4);
    put16(b, 0x04, config_.version);
    put_far(b, 0x06, {kOemStringOff, kRomSegment});
    put32(b, 0x0A, config_.capabilities);
    if (config_.mode_list_place == ModeListPlace::InfoBlock) {
        list_address_ = {uint16_t(c.di + kInfoBlockListOff), c.es};
        for (size_t i = 0; i < config_.mode_list.size(); i++) put16(b, kInfoBlockListOff + i * 2, config_.mode_list[i]);
    }
    put_far(b, 0x0E, list_address_);
    put16(b, 0x12, config_.total_memory);
    if (config_.version >= 0x0200) {
        put16(b, 0x14, config_.oem_software_rev);
        put_far(b, 0x16, {kVendorOff, kRomSegment});
        put_far(b, 0x1A, {kProductOff, kRomSegment});
        put_far(b, 0x1E, {kRevisionOff, kRomSegment});
    }
    store(c.es, c.di, b, size);
    return kVbeSuccess;
}

uint16_t VbeFirmware::mode_info_call(VbeCall& c) {
    const ModeInfo* mi = mode_info(c.cx);
    if (!mi) return config_.undescribed_result;
    auto b = mi->block();
    store(c.es, c.di, b.data(), b.size());
    return kVbeSuccess;
}

uint16_t VbeFirmware::current_mode_call(VbeCall& c) {
    uint16_t bx = uint16_t(current_mode_ | (start_mode_current_ ? config_.start_mode_flags : 0));
    cpu_.set_reg(Reg::EBX, (cpu_.reg(Reg::EBX) & 0xFFFF0000u) | bx);
    c.bx_out = bx;
    return kVbeSuccess;
}

uint16_t VbeFirmware::window_control(VbeCall& c) {
    uint8_t bh = uint8_t(c.bx >> 8), bl = uint8_t(c.bx);
    if (bl > 1 || bh > 1) return kVbeFailed;
    if (bh == 0x00) {
        move_window(bl, c.dx, WindowMoveHow::Interrupt, cpu_.cs(), cpu_.ip());
    } else {
        cpu_.set_reg(Reg::EDX, (cpu_.reg(Reg::EDX) & 0xFFFF0000u) | position_[bl]);
        c.dx_out = position_[bl];
    }
    return kVbeSuccess;
}

}  // namespace testpc

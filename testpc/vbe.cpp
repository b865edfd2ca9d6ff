#include "testpc/vbe.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "testpc/machine.h"
#include "testpc/vga.h"

namespace testpc {

namespace {

constexpr uint16_t kListEnd = 0xFFE0;            // ROM list area ends below the date
constexpr uint16_t kOemStringOff = 0x0300;       // ROM strings, 64 bytes each
constexpr uint16_t kVendorOff = 0x0340;
constexpr uint16_t kProductOff = 0x0380;
constexpr uint16_t kRevisionOff = 0x03C0;
constexpr size_t kInfoBlockListOff = 0x22;       // reserved area of the VbeInfoBlock
constexpr size_t kInfoBlockListMax = 111;
constexpr size_t kRomListMax = (kListEnd - kRomModeList.off) / 2;

void put16(uint8_t* p, size_t at, uint16_t v) {
    p[at] = uint8_t(v);
    p[at + 1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, size_t at, uint32_t v) {
    put16(p, at, uint16_t(v));
    put16(p, at + 2, uint16_t(v >> 16));
}
void put_far(uint8_t* p, size_t at, FarPtr f) {
    put16(p, at, f.off);
    put16(p, at + 2, f.seg);
}

}  // namespace

ModeInfo ModeInfo::graphics(uint16_t x, uint16_t y, uint8_t bpp) {
    ModeInfo mi;
    mi.x_resolution = x;
    mi.y_resolution = y;
    mi.bits_per_pixel = bpp;
    mi.bytes_per_scan_line = uint16_t(x * ((bpp + 7) / 8));
    mi.y_char_size = y < 400 ? 8 : 16;
    mi.memory_model = bpp == 8 ? 4 : 6;
    auto masks = [&](uint8_t r, uint8_t rp, uint8_t g, uint8_t gp, uint8_t b, uint8_t bp, uint8_t x_, uint8_t xp) {
        mi.red_mask_size = r, mi.red_field_position = rp;
        mi.green_mask_size = g, mi.green_field_position = gp;
        mi.blue_mask_size = b, mi.blue_field_position = bp;
        mi.rsvd_mask_size = x_, mi.rsvd_field_position = xp;
    };
    switch (bpp) {
    case 15: masks(5, 10, 5, 5, 5, 0, 1, 15); break;
    case 16: masks(5, 11, 6, 5, 5, 0, 0, 0); break;
    case 24: masks(8, 16, 8, 8, 8, 0, 0, 0); break;
    case 32: masks(8, 16, 8, 8, 8, 0, 8, 24); break;
    }
    return mi;
}

FarPtr ModeInfo::window_function() const { return win_func_ptr ? *win_func_ptr : kRomWindowFunction; }

std::array<uint8_t, 256> ModeInfo::block() const {
    std::array<uint8_t, 256> b{};
    uint8_t* p = b.data();
    put16(p, 0x00, mode_attributes);
    p[0x02] = win_a_attributes;
    p[0x03] = win_b_attributes;
    put16(p, 0x04, win_granularity);
    put16(p, 0x06, win_size);
    put16(p, 0x08, win_a_segment);
    put16(p, 0x0A, win_b_segment);
    put_far(p, 0x0C, window_function());
    put16(p, 0x10, bytes_per_scan_line);
    put16(p, 0x12, x_resolution);
    put16(p, 0x14, y_resolution);
    p[0x16] = x_char_size;
    p[0x17] = y_char_size;
    p[0x18] = number_of_planes;
    p[0x19] = bits_per_pixel;
    p[0x1A] = number_of_banks;
    p[0x1B] = memory_model;
    p[0x1C] = bank_size;
    p[0x1D] = number_of_image_pages;
    p[0x1E] = 1;   // reserved, 1 as the standard asks
    p[0x1F] = red_mask_size;
    p[0x20] = red_field_position;
    p[0x21] = green_mask_size;
    p[0x22] = green_field_position;
    p[0x23] = blue_mask_size;
    p[0x24] = blue_field_position;
    p[0x25] = rsvd_mask_size;
    p[0x26] = rsvd_field_position;
    p[0x27] = direct_color_mode_info;
    put32(p, 0x28, phys_base_ptr);
    return b;
}

std::map<uint16_t, ModeInfo> default_vbe_modes() {
    struct {
        uint16_t mode, x, y;
        uint8_t bpp;
    } table[] = {{0x100, 640, 400, 8},  {0x101, 640, 480, 8},  {0x103, 800, 600, 8},
                 {0x105, 1024, 768, 8}, {0x110, 640, 480, 15}, {0x111, 640, 480, 16},
                 {0x112, 640, 480, 24}, {0x150, 320, 200, 8},  {0x151, 640, 480, 32}};
    std::map<uint16_t, ModeInfo> modes;
    for (const auto& t : table) modes[t.mode] = ModeInfo::graphics(t.x, t.y, t.bpp);
    return modes;
}

std::vector<uint16_t> default_vbe_mode_list() {
    std::vector<uint16_t> list;
    for (const auto& kv : default_vbe_modes()) list.push_back(kv.first);
    list.push_back(0xFFFF);
    return list;
}

VbeConfig::VbeConfig() : modes(default_vbe_modes()), mode_list(default_vbe_mode_list()) {}

// ---- configuration ----

VbeFirmware::VbeFirmware(Machine& machine, const VbeConfig& config) : m_(machine), config_(config) {
    fb_.assign(size_t(config_.total_memory) * 0x10000, 0);
    write_rom_strings();
    place_mode_list();
}

void VbeFirmware::write_rom_strings() {
    auto put = [&](uint16_t off, const std::string& s) {
        uint8_t buf[64] = {};
        std::memcpy(buf, s.data(), std::min<size_t>(s.size(), 63));
        m_.rom_write(off, buf, sizeof buf);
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
    fb_.assign(size_t(blocks) * 0x10000, 0);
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
    size_t max = place == ModeListPlace::Rom ? kRomListMax : place == ModeListPlace::InfoBlock ? kInfoBlockListMax : 0x8000;
    if (words.size() > max)
        throw std::invalid_argument("VBE mode list of " + std::to_string(words.size()) + " words does not fit; at most " +
                                    std::to_string(max) + " there");
    // Words of an earlier far list are wiped, so nothing stale looks like a list.
    if (config_.mode_list_place == ModeListPlace::Far && list_bytes_mapped_) {
        std::vector<uint8_t> zero(2);
        FarPtr old = config_.mode_list_at;
        for (uint32_t i = 0; i < list_bytes_mapped_; i++)
            m_.firmware_bytes(uint32_t(old.seg) * 16 + uint16_t(old.off + i), zero.data(), 1);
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
        std::vector<uint8_t> area(kListEnd - kRomModeList.off, 0);
        for (size_t i = 0; i < words.size(); i++) put16(area.data(), i * 2, words[i]);
        m_.rom_write(kRomModeList.off, area.data(), area.size());
        list_address_ = kRomModeList;
        break;
    }
    case ModeListPlace::InfoBlock:
        if (words.size() > kInfoBlockListMax) throw std::invalid_argument("VBE mode list too long for the info block");
        list_address_ = {};
        break;
    case ModeListPlace::Far: {
        if (words.size() > 0x8000) throw std::invalid_argument("VBE mode list longer than a segment");
        FarPtr at = config_.mode_list_at;
        // Within the segment the offset wraps, as the program's 16-bit index does.
        uint32_t n = uint32_t(words.size()) * 2;
        uint32_t first = std::min<uint32_t>(n, 0x10000u - at.off);
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < words.size(); i++) put16(bytes.data(), i * 2, words[i]);
        m_.firmware_bytes(at.linear(), bytes.data(), first);
        if (n > first) m_.firmware_bytes(uint32_t(at.seg) * 16, bytes.data() + first, n - first);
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
        m_.power_on_mode(uint8_t(mode));
    } else if (mode >= 0x100) {
        // A VBE mode set loads the 256-colour palette, as mode 13h does.
        m_.vga().set_mode(0x13, true);
        std::fill(fb_.begin(), fb_.end(), 0);
    }
    current_mode_ = mode;
    start_mode_current_ = true;
    position_[0] = config_.window_a_position;
    position_[1] = config_.window_b_position;
    refresh_windows();
    if (vbe_mode_active())
        m_.set_video_window(this);
    else
        m_.set_video_window(&m_.vga());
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

void VbeFirmware::refresh_windows() {
    read_ok_ = write_ok_ = false;
    const ModeInfo* mi = active_mode_info();
    if (!mi) return;
    uint32_t gran = uint32_t(mi->win_granularity) * 1024;
    for (int w = 0; w < 2; w++) {
        uint8_t attr = w ? mi->win_b_attributes : mi->win_a_attributes;
        uint16_t seg = w ? mi->win_b_segment : mi->win_a_segment;
        // Only windows that exist and lie at A000h are seen by the CPU there.
        if (!(attr & 1) || seg != 0xA000) continue;
        uint32_t size = std::min<uint32_t>(uint32_t(mi->win_size) * 1024, 0x10000);
        uint32_t base = uint32_t(position_[w]) * gran;
        if ((attr & 2) && !read_ok_) {
            read_ok_ = true;
            read_base_ = base;
            read_limit_ = size;
        }
        if ((attr & 4) && !write_ok_) {
            write_ok_ = true;
            write_base_ = base;
            write_limit_ = size;
        }
    }
}

uint8_t VbeFirmware::read8(uint32_t offset) {
    uint32_t a = read_base_ + offset;
    if (!read_ok_ || offset >= read_limit_ || a >= fb_.size()) {
        dropped_++;
        return 0xFF;
    }
    return fb_[a];
}

void VbeFirmware::write8(uint32_t offset, uint8_t value) {
    uint32_t a = write_base_ + offset;
    if (!write_ok_ || offset >= write_limit_ || a >= fb_.size()) {
        dropped_++;
        return;
    }
    fb_[a] = value;
}

uint16_t VbeFirmware::move_window(uint8_t window, uint16_t position, WindowMoveHow how, uint16_t cs, uint16_t ip) {
    position_[window] = position;
    refresh_windows();
    moves_.push_back({m_.now(), window, position, how, cs, ip});
    return position;
}

void VbeFirmware::bios_mode_set(uint8_t mode) {
    current_mode_ = mode;
    start_mode_current_ = false;
    position_[0] = position_[1] = 0;
    refresh_windows();
}

// ---- firmware calls ----

bool VbeFirmware::store(uint16_t seg, uint16_t off, const uint8_t* data, size_t n) {
    uint32_t lo = m_.program(0), hi = lo + 0x10000;
    for (size_t i = 0; i < n; i++) {
        uint32_t a = uint32_t(seg) * 16 + uint16_t(off + i);
        if (a < lo || a >= hi) {
            m_.firmware_stray_store(a, unsigned(n - i));
            return false;
        }
        m_.write8(a, data[i]);
    }
    return true;
}

void VbeFirmware::window_call() {
    uint16_t bx = uint16_t(m_.reg(Reg::EBX)), dx = uint16_t(m_.reg(Reg::EDX));
    uint32_t sp = m_.linear(uint16_t(m_.reg(Reg::SS)), uint16_t(m_.reg(Reg::ESP)));
    uint16_t ret_ip = m_.read16(sp), ret_cs = m_.read16(sp + 2);
    uint8_t bh = uint8_t(bx >> 8), bl = uint8_t(bx);
    if (!config_.present || bl > 1) return;
    if (bh == 0x00) {
        move_window(bl, dx, WindowMoveHow::FarCall, ret_cs, ret_ip);
    } else if (bh == 0x01) {
        m_.set_reg(Reg::EDX, (m_.reg(Reg::EDX) & 0xFFFF0000u) | position_[bl]);
    }
}

bool VbeFirmware::int10() {
    uint32_t eax = m_.reg(Reg::EAX);
    VbeCall c;
    c.instruction = m_.now();
    c.ax = uint16_t(eax);
    c.bx = uint16_t(m_.reg(Reg::EBX));
    c.cx = uint16_t(m_.reg(Reg::ECX));
    c.dx = uint16_t(m_.reg(Reg::EDX));
    c.es = uint16_t(m_.reg(Reg::ES));
    c.di = uint16_t(m_.reg(Reg::EDI));
    c.function = uint8_t(eax);
    c.ax_out = c.ax;
    c.bx_out = c.bx;
    c.dx_out = c.dx;
    auto finish = [&](uint16_t ax) {
        c.ax_out = ax;
        m_.set_reg(Reg::EAX, (eax & 0xFFFF0000u) | ax);
        calls_.push_back(c);
        return true;
    };
    if (!config_.present) {
        // A plain VGA BIOS returns from AH=4Fh with the registers as they came.
        calls_.push_back(c);
        return true;
    }
    uint8_t fn = c.function;
    if (fn != 0x00 && fn != 0x01 && fn != 0x03 && fn != 0x05) return false;
    c.index = ++counts_[fn];

    const VbeForcedResult* forced = nullptr;
    for (const auto& f : config_.forced)
        if (f.function == fn && f.call == c.index) forced = &f;
    if (!forced)
        for (const auto& f : config_.forced)
            if (f.function == fn && f.call == 0) forced = &f;
    if (forced && forced->ax != 0x004F) {
        c.forced = true;
        return finish(forced->ax);
    }
    c.forced = forced != nullptr;

    switch (fn) {
    case 0x00: {
        uint8_t b[512] = {};
        size_t size = config_.version >= 0x0200 ? 512 : 256;
        std::memcpy(b, "VESA", 4);
        put16(b, 0x04, config_.version);
        put_far(b, 0x06, {0xF000, kOemStringOff});
        put32(b, 0x0A, config_.capabilities);
        if (config_.mode_list_place == ModeListPlace::InfoBlock) {
            list_address_ = {c.es, uint16_t(c.di + kInfoBlockListOff)};
            for (size_t i = 0; i < config_.mode_list.size(); i++)
                put16(b, kInfoBlockListOff + i * 2, config_.mode_list[i]);
        }
        put_far(b, 0x0E, list_address_);
        put16(b, 0x12, config_.total_memory);
        if (config_.version >= 0x0200) {
            put16(b, 0x14, config_.oem_software_rev);
            put_far(b, 0x16, {0xF000, kVendorOff});
            put_far(b, 0x1A, {0xF000, kProductOff});
            put_far(b, 0x1E, {0xF000, kRevisionOff});
        }
        store(c.es, c.di, b, size);
        return finish(0x004F);
    }
    case 0x01: {
        const ModeInfo* mi = mode_info(c.cx);
        if (!mi) return finish(config_.undescribed_result);
        auto b = mi->block();
        store(c.es, c.di, b.data(), b.size());
        return finish(0x004F);
    }
    case 0x03: {
        uint16_t bx = uint16_t(current_mode_ | (start_mode_current_ ? config_.start_mode_flags : 0));
        m_.set_reg(Reg::EBX, (m_.reg(Reg::EBX) & 0xFFFF0000u) | bx);
        c.bx_out = bx;
        return finish(0x004F);
    }
    case 0x05: {
        uint8_t bh = uint8_t(c.bx >> 8), bl = uint8_t(c.bx);
        if (bl > 1 || bh > 1) return finish(0x014F);
        if (bh == 0x00) {
            move_window(bl, c.dx, WindowMoveHow::Interrupt, uint16_t(m_.reg(Reg::CS)), m_.ip());
        } else {
            m_.set_reg(Reg::EDX, (m_.reg(Reg::EDX) & 0xFFFF0000u) | position_[bl]);
            c.dx_out = position_[bl];
        }
        return finish(0x004F);
    }
    }
    return false;
}

}  // namespace testpc

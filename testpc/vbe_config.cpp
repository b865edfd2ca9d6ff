/*
 * Builds the default firmware description and turns mode descriptions into the byte layout a
 * program reads. The graphics factory derives a mode's fields from its size and depth, the default
 * table runs through it, and the default list is taken from the resulting map. Records are
 * assembled with the little-endian put functions, which do no bounds checks, so the caller must
 * supply enough room.
 */
#include "testpc/vbe_config.h"

#include "testpc/rom.h"

namespace testpc {

bool is_vbe_function(uint8_t al) {
    return al == kVbeControllerInfo || al == kVbeModeInfo || al == kVbeCurrentMode || al == kVbeWindowControl;
}

// Stores byte by byte, so the result depends on neither the host's byte order nor the alignment of
// p.
void put16(uint8_t* p, size_t at, uint16_t v) {
    p[at] = uint8_t(v);
    p[at + 1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, size_t at, uint32_t v) {
    put16(p, at, uint16_t(v));
    put16(p, at + 2, uint16_t(v >> 16));
}
// Offset first, then segment: F000:0200 is stored as 00 02 00 F0.
void put_far(uint8_t* p, size_t at, FarPtr f) {
    put16(p, at, f.offset);
    put16(p, at + 2, f.segment);
}

ModeInfo ModeInfo::graphics(uint16_t x, uint16_t y, uint8_t bpp) {
    ModeInfo mi;
    mi.x_resolution = x;
    mi.y_resolution = y;
    mi.bits_per_pixel = bpp;
    // Depth is rounded up to whole bytes: 15 bits take (15 + 7) / 8 = 2, so 640 pixels give 1280
    // bytes per line.
    mi.bytes_per_scan_line = uint16_t(x * ((bpp + 7) / 8));
    mi.y_char_size = y < 400 ? 8 : 16;
    mi.memory_model = bpp == 8 ? 4 : 6;
    auto masks = [&](uint8_t r, uint8_t rp, uint8_t g, uint8_t gp, uint8_t b, uint8_t bp, uint8_t x_, uint8_t xp) {
        mi.red_mask_size = r, mi.red_field_position = rp;
        mi.green_mask_size = g, mi.green_field_position = gp;
        mi.blue_mask_size = b, mi.blue_field_position = bp;
        mi.rsvd_mask_size = x_, mi.rsvd_field_position = xp;
    };
    // A depth without a case, such as 8, keeps all masks at zero because its pixels are palette
    // indexes.
    switch (bpp) {
        case 15: masks(5, 10, 5, 5, 5, 0, 1, 15); break;
        case 16: masks(5, 11, 6, 5, 5, 0, 0, 0); break;
        case 24: masks(8, 16, 8, 8, 8, 0, 0, 0); break;
        case 32: masks(8, 16, 8, 8, 8, 0, 8, 24); break;
    }
    return mi;
}

// An explicitly set 0000:0000 is returned as it is; just an empty optional selects the ROM
// function.
FarPtr ModeInfo::window_function() const { return win_func_ptr ? *win_func_ptr : kRomWindowFunction; }

std::array<uint8_t, 256> ModeInfo::block() const {
    // Starts zeroed, so the bytes from 2Ch on, which nothing below sets, read as 0.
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
    p[0x1E] = 1;  // reserved, 1 as the standard asks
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
    // The map iterates in key order, so the list comes out ascending whatever the order of the
    // table.
    for (const auto& kv : default_vbe_modes()) list.push_back(kv.first);
    // The end marker is part of the list itself; placing a list adds none, so a custom list has to
    // bring its own.
    list.push_back(0xFFFF);
    return list;
}

// The list is built once from the defaults. Changing modes later does not alter mode_list.
VbeConfig::VbeConfig() : modes(default_vbe_modes()), mode_list(default_vbe_mode_list()) {}

}  // namespace testpc

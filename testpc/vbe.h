// VBE firmware of the test PC: INT 10h AX=4F00h/4F01h/4F03h/4F05h, the
// window function in ROM, and a banked framebuffer seen through the A000h
// window while a VBE mode is active.
//
// Everything is configurable as data (VbeConfig, also the "vbe" object of a
// scenario) and through Machine::vbe() before or after load_com. With no
// configuration the firmware is present, VBE 2.0, 4 MiB, and lists
//   0100h 640x400x8    0101h 640x480x8    0103h 800x600x8   0105h 1024x768x8
//   0110h 640x480x15   0111h 640x480x16   0112h 640x480x24  0150h 320x200x8
//   0151h 640x480x32   FFFFh
// in ROM at F000:2000; every mode has window A (07h) at A000h, 64 KiB
// granularity and size, WinFuncPtr at the ROM window function F000:0200.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testpc/devices.h"

namespace testpc {

class Machine;

// Fields of a ModeInfoBlock (VBE 2.0 layout). block() gives the 256 bytes
// that 4F01h writes.
struct ModeInfo {
    uint16_t mode_attributes = 0x001B;   // supported, extended info, colour, graphics
    uint8_t win_a_attributes = 0x07;     // bit 0 exists, 1 readable, 2 writeable
    uint8_t win_b_attributes = 0x00;
    uint16_t win_granularity = 64;       // KiB
    uint16_t win_size = 64;              // KiB
    uint16_t win_a_segment = 0xA000;
    uint16_t win_b_segment = 0x0000;
    std::optional<FarPtr> win_func_ptr;  // empty: the ROM window function
    uint16_t bytes_per_scan_line = 0;
    uint16_t x_resolution = 0, y_resolution = 0;
    uint8_t x_char_size = 8, y_char_size = 16;
    uint8_t number_of_planes = 1;
    uint8_t bits_per_pixel = 8;
    uint8_t number_of_banks = 1;
    uint8_t memory_model = 4;            // 4 packed pixel, 6 direct colour
    uint8_t bank_size = 0;
    uint8_t number_of_image_pages = 0;
    uint8_t red_mask_size = 0, red_field_position = 0;
    uint8_t green_mask_size = 0, green_field_position = 0;
    uint8_t blue_mask_size = 0, blue_field_position = 0;
    uint8_t rsvd_mask_size = 0, rsvd_field_position = 0;
    uint8_t direct_color_mode_info = 0;
    uint32_t phys_base_ptr = 0;

    // A windowed mode of that size and depth (8, 15, 16, 24 or 32) with the
    // usual memory model, colour masks and BytesPerScanLine = x * bytes per pixel.
    static ModeInfo graphics(uint16_t x, uint16_t y, uint8_t bits_per_pixel);
    std::array<uint8_t, 256> block() const;
    FarPtr window_function() const;      // win_func_ptr or the ROM one
};

// The ROM window function: ends with a 16-bit retf.
constexpr FarPtr kRomWindowFunction{0xF000, 0x0200};
// Where the mode list goes unless placed elsewhere.
constexpr FarPtr kRomModeList{0xF000, 0x2000};

enum class ModeListPlace {
    Rom,         // F000:2000, up to 28656 words
    InfoBlock,   // the reserved area at 22h of the caller's VbeInfoBlock, up to 111 words
    Far,         // VbeConfig::mode_list_at, mapped read-only, up to 32768 words
};

// "The n-th call of function f returns ax" (call 0: every call). A forced
// word other than 004Fh makes the call do nothing else.
struct VbeForcedResult {
    uint8_t function = 0;   // AL: 00h, 01h, 03h or 05h
    uint32_t call = 0;      // 1 for the first call of that function
    uint16_t ax = 0x004F;
};

struct VbeConfig {
    bool present = true;
    uint16_t version = 0x0200;           // BCD, major in the high byte
    std::string oem_string = "Test PC VBE firmware";
    uint32_t capabilities = 0;           // DAC fixed at 6 bits, VGA compatible
    uint16_t total_memory = 64;          // 64 KiB blocks; the framebuffer's size
    uint16_t oem_software_rev = 0x0100;  // VBE 2.0 fields
    std::string oem_vendor_name = "Test PC";
    std::string oem_product_name = "Banked SVGA";
    std::string oem_product_rev = "1.0";

    std::map<uint16_t, ModeInfo> modes;  // what 4F01h describes
    std::vector<uint16_t> mode_list;     // written exactly as given
    ModeListPlace mode_list_place = ModeListPlace::Rom;
    FarPtr mode_list_at;                 // for ModeListPlace::Far

    uint16_t start_mode = 0x0003;        // the display mode at power-on
    uint16_t start_mode_flags = 0;       // or-ed into 4F03h's BX until a mode set
    uint16_t window_a_position = 0, window_b_position = 0;   // at power-on
    uint16_t undescribed_result = 0x014F;   // 4F01h for a mode not in `modes`
    std::vector<VbeForcedResult> forced;

    VbeConfig();   // the default firmware described at the top
};

// The modes and list of the default firmware.
std::map<uint16_t, ModeInfo> default_vbe_modes();
std::vector<uint16_t> default_vbe_mode_list();

enum class WindowMoveHow { Interrupt, FarCall };

struct WindowMove {
    uint64_t instruction = 0;
    uint8_t window = 0;       // 0 A, 1 B
    uint16_t position = 0;    // in granularity units
    WindowMoveHow how = WindowMoveHow::Interrupt;
    uint16_t cs = 0, ip = 0;  // where the program continues afterwards
};

struct VbeCall {
    uint64_t instruction = 0;
    uint8_t function = 0;     // AL
    uint32_t index = 0;       // 1 for the first call of this function
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0, di = 0;   // in
    uint16_t ax_out = 0, bx_out = 0, dx_out = 0;
    bool forced = false;
};

class VbeFirmware : public VideoWindow {
public:
    VbeFirmware(Machine& machine, const VbeConfig& config);

    const VbeConfig& config() const { return config_; }

    // Configuration; each takes effect at once.
    void set_present(bool on) { config_.present = on; }
    void set_version(uint16_t bcd) { config_.version = bcd; }
    void set_oem_string(const std::string& s);
    void set_total_memory(uint16_t blocks_64k);   // resizes and clears the framebuffer
    void describe(uint16_t mode, const ModeInfo& info);
    void forget(uint16_t mode);
    void clear_modes();
    void set_mode_list(const std::vector<uint16_t>& words,
                       ModeListPlace place = ModeListPlace::Rom, FarPtr at = {});
    void set_mode_list_at(FarPtr at, const std::vector<uint16_t>& words) {
        set_mode_list(words, ModeListPlace::Far, at);
    }
    void set_start_mode(uint16_t mode, uint16_t flags = 0);   // also the current mode now
    void force_result(uint8_t function, uint32_t call, uint16_t ax);
    void set_undescribed_result(uint16_t ax) { config_.undescribed_result = ax; }
    void set_window_position(int window, uint16_t position);  // host side, not logged

    // State.
    uint16_t current_mode() const { return current_mode_; }
    bool vbe_mode_active() const { return current_mode_ >= 0x100; }
    const ModeInfo* mode_info(uint16_t mode) const;   // null when not described
    const ModeInfo* active_mode_info() const { return vbe_mode_active() ? mode_info(current_mode_) : nullptr; }
    uint16_t window_position(int window) const { return position_[window & 1]; }
    // VideoModePtr of the last 4F00h (or the configured place before any).
    FarPtr mode_list_address() const { return list_address_; }
    uint32_t calls_of(uint8_t function) const;

    // The banked memory; offset = position * granularity * 1024 + window offset.
    std::vector<uint8_t>& framebuffer() { return fb_; }
    const std::vector<uint8_t>& framebuffer() const { return fb_; }
    uint64_t dropped_accesses() const { return dropped_; }   // outside every window or past the memory

    // Records.
    const std::vector<VbeCall>& calls() const { return calls_; }
    const std::vector<WindowMove>& window_moves() const { return moves_; }
    void clear_logs() {
        calls_.clear();
        moves_.clear();
    }

    // VideoWindow: the A000h window while a VBE mode is active.
    uint8_t read8(uint32_t offset) override;
    void write8(uint32_t offset, uint8_t value) override;

    // Called by the machine.
    bool int10();          // AH=4Fh; true when served
    void window_call();    // the ROM window function was entered
    void bios_mode_set(uint8_t mode);
    void apply_start_mode();

private:
    void place_mode_list();
    void write_rom_strings();
    void refresh_windows();
    bool store(uint16_t seg, uint16_t off, const uint8_t* data, size_t n);
    uint16_t move_window(uint8_t window, uint16_t position, WindowMoveHow how, uint16_t cs, uint16_t ip);

    Machine& m_;
    VbeConfig config_;
    uint16_t current_mode_ = 3;
    bool start_mode_current_ = true;   // no BIOS mode set since power-on
    uint16_t position_[2] = {0, 0};
    FarPtr list_address_;
    uint32_t list_bytes_mapped_ = 0;   // far list: bytes written at list_address_
    std::vector<uint8_t> fb_;
    std::map<uint8_t, uint32_t> counts_;
    std::vector<VbeCall> calls_;
    std::vector<WindowMove> moves_;
    uint64_t dropped_ = 0;

    // Active window mapping, worked out when mode or positions change.
    bool read_ok_ = false, write_ok_ = false;
    uint32_t read_base_ = 0, write_base_ = 0;
    uint32_t read_limit_ = 0, write_limit_ = 0;   // window sizes in bytes
};

}  // namespace testpc

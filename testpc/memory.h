// The test PC's memory (testpc/memory_map.h): what is mapped where, the
// host's own reads and writes, and the data the firmware maps for itself.
// Page 0 and the A000h window sit behind Unicorn's MMIO: page 0 through the
// guard, the window through the current VideoWindow, optionally logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "testpc/devices.h"

namespace testpc {

class Cpu;
class Guard;

struct VideoStore {
    uint64_t instruction = 0;
    uint32_t offset = 0;  // from A0000h
    uint32_t value = 0;
    unsigned size = 0;  // 1, 2 or 4
};

struct TextStore {
    uint64_t instruction = 0;
    uint32_t offset = 0;  // from B8000h
    uint32_t value = 0;
    unsigned size = 0;  // 1, 2 or 4
};

class Memory {
public:
    // Maps page 0, the program segment at program_base, the window, text
    // memory and the ROM (writeable until protect_rom).
    Memory(Cpu& cpu, Guard& guard, uint32_t program_base);

    uint32_t program_base() const { return program_base_; }

    // Host accesses, never guarded; unmapped memory throws.
    uint8_t read8(uint32_t linear) const;
    uint16_t read16(uint32_t linear) const;
    uint32_t read32(uint32_t linear) const;
    std::vector<uint8_t> read_bytes(uint32_t linear, size_t n) const;
    void write8(uint32_t linear, uint8_t v);
    void write16(uint32_t linear, uint16_t v);
    void write32(uint32_t linear, uint32_t v);
    void write_bytes(uint32_t linear, const void* data, size_t n);

    // What the CPU sees at A000h.
    void set_video_window(VideoWindow* w) { window_ = w; }
    // Logs CPU stores whose offset from A0000h lies in [begin, end).
    void set_video_log(bool on) { video_log_on_ = on; }
    void set_video_log_range(uint32_t begin, uint32_t end) { video_log_begin_ = begin, video_log_end_ = end; }
    const std::vector<VideoStore>& video_stores() const { return video_log_; }
    void clear_video_log() { video_log_.clear(); }
    // Logs CPU stores into text memory, with their width. A write hook that
    // exists only while the log is on: it slows every store of the run.
    void set_text_log(bool on);
    const std::vector<TextStore>& text_stores() const { return text_log_; }
    void clear_text_log() { text_log_.clear(); }

    // Firmware side.
    void rom_write(uint16_t offset, const void* data, size_t n);  // read-only to the CPU
    void protect_rom();
    // Maps read-only pages as needed (allowed in the guard); throws where the
    // data would overlap memory in use.
    void firmware_bytes(uint32_t linear, const void* data, size_t n);
    // A firmware store outside the program: a violation, and a fault when
    // nothing is mapped there.
    void firmware_stray_store(uint32_t linear, unsigned size);

private:
    struct Mmio;
    uint64_t page0_read(uint64_t off, unsigned size);
    void page0_write(uint64_t off, unsigned size, uint64_t value);
    uint64_t window_read(uint64_t off, unsigned size);
    void window_write(uint64_t off, unsigned size, uint64_t value);
    void text_write(uint64_t address, unsigned size, uint64_t value);

    Cpu& cpu_;
    Guard& guard_;
    uint32_t program_base_;
    uint8_t page0_[0x1000] = {};
    VideoWindow* window_ = nullptr;
    std::vector<uint32_t> firmware_pages_;
    bool video_log_on_ = false;
    uint32_t video_log_begin_ = 0, video_log_end_ = UINT32_MAX;
    std::vector<VideoStore> video_log_;
    size_t text_hook_ = 0;  // Unicorn's hook handle; 0 while the text log is off
    std::vector<TextStore> text_log_;
};

}  // namespace testpc

// The VBE framebuffer as the CPU sees it through the A000h window while a
// VBE mode is active: stores go through the first window that exists
// (attribute bit 0), lies at A000h and is writeable (bit 2), to position x
// granularity KiB + offset; loads through the first readable one (bit 1).
// Any other access is dropped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "testpc/devices.h"

namespace testpc {

struct ModeInfo;

class BankedWindow : public VideoWindow {
public:
    explicit BankedWindow(size_t bytes) : memory_(bytes, 0) {}

    std::vector<uint8_t>& memory() { return memory_; }
    const std::vector<uint8_t>& memory() const { return memory_; }
    uint64_t dropped() const { return dropped_; }

    // Works out the windows of mode mi (none when null) at these positions
    // (granularity units of windows A and B).
    void map(const ModeInfo* mi, const uint16_t position[2]);

    uint8_t read8(uint32_t offset) override;
    void write8(uint32_t offset, uint8_t value) override;

private:
    struct Window {
        bool on = false;
        uint32_t base = 0, limit = 0;  // limit: the window's size in bytes
    };
    std::vector<uint8_t> memory_;
    Window read_, write_;
    uint64_t dropped_ = 0;
};

}  // namespace testpc

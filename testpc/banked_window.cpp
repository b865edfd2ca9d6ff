/*
 * Reduces the active mode's window attributes and positions to two ranges over one flat memory,
 * one for loads and one for stores. The byte accessors use only these ranges, so map() has to run
 * again whenever the mode or a bank position changes.
 */
#include "testpc/banked_window.h"

#include <algorithm>

#include "testpc/vbe_config.h"

namespace testpc {

void BankedWindow::map(const ModeInfo* mi, const uint16_t position[2]) {
    read_.on = write_.on = false;
    if (!mi) return;
    uint32_t gran = uint32_t(mi->win_granularity) * 1024;
    for (int w = 0; w < 2; w++) {
        uint8_t attr = w ? mi->win_b_attributes : mi->win_a_attributes;
        uint16_t seg = w ? mi->win_b_segment : mi->win_a_segment;
        // Only windows that exist and lie at A000h are seen by the CPU there.
        if (!(attr & 1) || seg != 0xA000) continue;
        // With 64 KiB granularity, position 3 gives base 30000h.
        Window win{true, uint32_t(position[w]) * gran, std::min<uint32_t>(uint32_t(mi->win_size) * 1024, 0x10000)};
        if ((attr & 2) && !read_.on) read_ = win;
        if ((attr & 4) && !write_.on) write_ = win;
    }
}

uint8_t BankedWindow::read8(uint32_t offset) {
    uint32_t a = read_.base + offset;
    // The sum is checked too, since a high bank can pass the end of memory.
    if (!read_.on || offset >= read_.limit || a >= memory_.size()) {
        dropped_++;
        return 0xFF;
    }
    return memory_[a];
}

void BankedWindow::write8(uint32_t offset, uint8_t value) {
    uint32_t a = write_.base + offset;
    if (!write_.on || offset >= write_.limit || a >= memory_.size()) {
        dropped_++;
        return;
    }
    memory_[a] = value;
}

}  // namespace testpc

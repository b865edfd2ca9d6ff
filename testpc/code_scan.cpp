/*
 * Both searches compare raw bytes at every offset of the machine's current memory, without
 * decoding instruction boundaries. One returns linear addresses and the other segment offsets, so
 * their results are not interchangeable.
 */
#include "testpc/code_scan.h"

#include "testpc/machine.h"

namespace testpc {

std::vector<uint32_t> IncrementsOf(const Machine& m, uint16_t addr) {
    std::vector<uint8_t> img = m.read_bytes(m.program(0x100), m.image_size());
    std::vector<uint32_t> at;
    for (size_t i = 0; i + 5 <= img.size(); ++i) {
        if (img[i] == 0x66 && img[i + 1] == 0xFF && img[i + 2] == 0x06 && img[i + 3] == (addr & 0xFF) &&
            img[i + 4] == (addr >> 8)) {
            at.push_back(m.program(static_cast<uint16_t>(0x100 + i)));
        }
    }
    return at;
}

std::vector<uint16_t> CallsTo(const Machine& m, uint16_t from, uint32_t size, uint16_t target) {
    std::vector<uint8_t> code = m.read_bytes(m.program(from), size);
    std::vector<uint16_t> at;
    for (size_t i = 0; i + 6 <= code.size(); ++i) {
        if (code[i] != 0x66 || code[i + 1] != 0xE8) continue;
        int32_t rel = static_cast<int32_t>(code[i + 2] | code[i + 3] << 8 | code[i + 4] << 16 |
                                           static_cast<uint32_t>(code[i + 5]) << 24);
        // The displacement counts from the next instruction, 6 bytes on: a call at 100h with
        // displacement 0Ah reaches 110h. The cast wraps within 64 KiB.
        if (static_cast<uint16_t>(from + i + 6 + rel) == target) at.push_back(static_cast<uint16_t>(from + i));
    }
    return at;
}

}  // namespace testpc

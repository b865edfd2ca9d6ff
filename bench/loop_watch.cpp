#include "bench/loop_watch.h"

#include <algorithm>
#include <stdexcept>
#include <string>

using testpc::Machine;

namespace {

// Linear addresses of "incl <addr>" (66 FF 06 lo hi) in the image.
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

// Offsets of "calll target" (66 E8 rel32) in [from, from + size).
std::vector<uint16_t> CallsTo(const Machine& m, uint16_t from, uint32_t size, uint16_t target) {
    std::vector<uint8_t> code = m.read_bytes(m.program(from), size);
    std::vector<uint16_t> at;
    for (size_t i = 0; i + 6 <= code.size(); ++i) {
        if (code[i] != 0x66 || code[i + 1] != 0xE8) continue;
        int32_t rel = static_cast<int32_t>(code[i + 2] | code[i + 3] << 8 | code[i + 4] << 16 |
                                           static_cast<uint32_t>(code[i + 5]) << 24);
        if (static_cast<uint16_t>(from + i + 6 + rel) == target) at.push_back(static_cast<uint16_t>(from + i));
    }
    return at;
}

}  // namespace

FrameLoop FindFrameLoop(const Machine& m, const testpc::Symbols& sym) {
    FrameLoop loop;
    uint16_t meter_frame = sym.offset("_Z10MeterFramev");
    uint32_t meter_size = sym.size("_Z10MeterFramev");
    for (uint32_t at : IncrementsOf(m, sym.offset("FrameCount"))) {
        uint32_t off = at - m.program(0);
        if (off < meter_frame || off >= meter_frame + meter_size) loop.increment = at;
    }
    if (!loop.increment) throw std::runtime_error("the frame loop's incl FrameCount is not in the image");
    std::vector<uint16_t> calls =
        CallsTo(m, sym.offset("_Z12RunStarFieldv"), sym.size("_Z12RunStarFieldv"), meter_frame);
    if (calls.size() != 2) throw std::runtime_error("RunStarField does not call MeterFrame twice");
    loop.redraw_call = m.program(calls[1]);
    loop.redraw_back = loop.redraw_call + 6;
    return loop;
}

size_t CountIn(const std::vector<uint64_t>& v, uint64_t from, uint64_t to) {
    return std::lower_bound(v.begin(), v.end(), to) - std::lower_bound(v.begin(), v.end(), from);
}

std::vector<std::pair<uint64_t, uint64_t>> PlainFrames(const std::vector<uint64_t>& increments,
                                                       const std::vector<uint64_t>& ticks,
                                                       const std::vector<uint64_t>& redraws) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (size_t k = 0; k + 1 < increments.size(); ++k) {
        uint64_t a = increments[k], b = increments[k + 1];
        if (CountIn(ticks, a, b) == 0 && CountIn(redraws, a, b) == 0) out.push_back({a, b});
    }
    return out;
}

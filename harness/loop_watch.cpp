/*
 * Locates the frame loop in the loaded machine code and filters the frames of an execution log.
 * FindFrameLoop gives the addresses to watch; the instruction counts logged there go to
 * PlainFrames, which uses CountIn to drop each frame with a tick or a redraw in it.
 */
#include "harness/loop_watch.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "testpc/code_scan.h"

using testpc::Machine;

FrameLoop FindFrameLoop(const Machine& m, const testpc::Symbols& sym) {
    FrameLoop loop;
    uint16_t meter_frame = sym.offset("_Z10MeterFramev");
    uint32_t meter_size = sym.size("_Z10MeterFramev");
    for (uint32_t at : testpc::IncrementsOf(m, sym.offset("FrameCount"))) {
        uint32_t off = at - m.program(0);
        // MeterFrame has a CountFrame of its own, so an increment inside its body is not the
        // loop's.
        if (off < meter_frame || off >= meter_frame + meter_size) loop.increment = at;
    }
    if (!loop.increment) throw std::runtime_error("the frame loop's incl FrameCount is not in the image");
    std::vector<uint16_t> calls =
        testpc::CallsTo(m, sym.offset("_Z12RunStarFieldv"), sym.size("_Z12RunStarFieldv"), meter_frame);
    if (calls.size() != 2) throw std::runtime_error("RunStarField does not call MeterFrame twice");
    loop.redraw_call = m.program(calls[1]);
    // Holds only while that call is encoded in six bytes.
    loop.redraw_back = loop.redraw_call + 6;
    return loop;
}

size_t CountIn(const std::vector<uint64_t>& v, uint64_t from, uint64_t to) {
    // With 5 and 10 in v, the range from 5 to 10 counts one: the end is left out.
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

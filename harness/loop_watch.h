// Where STARS.COM's frame loop counts a frame and redraws the meter, found in
// the loaded image, and the plain frames of an execution log: the stretches
// from one count to the next with no tick and no redraw in them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "testpc/machine.h"
#include "testpc/symbols.h"

struct FrameLoop {
    uint32_t increment = 0;    // linear address of the loop's incl FrameCount
    uint32_t redraw_call = 0;  // linear address of its call of MeterFrame when stale
    uint32_t redraw_back = 0;  // the instruction after that call
};

// Throws std::runtime_error when the image does not have the loop's shape.
FrameLoop FindFrameLoop(const testpc::Machine& m, const testpc::Symbols& sym);

// [start, end) instruction counts of the frames between consecutive
// increments that hold no tick entry and no redraw; all three sorted.
std::vector<std::pair<uint64_t, uint64_t>> PlainFrames(const std::vector<uint64_t>& increments,
                                                       const std::vector<uint64_t>& ticks,
                                                       const std::vector<uint64_t>& redraws);

// How many of the sorted v lie in [from, to).
size_t CountIn(const std::vector<uint64_t>& v, uint64_t from, uint64_t to);

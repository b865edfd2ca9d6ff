// What the frame-rate meter must report, from the frames the test PC counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness/stars_screen.h"
#include "testpc/machine.h"
#include "testpc/symbols.h"

// A report divides the frames of its 56 tick periods by their time.
constexpr uint32_t kReportTickPeriods = stars_screen::kReportTicks;

// The 14-character rate text of a report that counted `frames`, from the
// formula in harness/stars_screen.json (not the program's code).
std::string ExpectedRateText(uint32_t frames);

// Where the program's image increments FrameCount in one instruction
// (incl with FrameCount's address), in address order.
std::vector<uint32_t> FrameCountIncrements(const testpc::Machine& m, const testpc::Symbols& symbols);

// The watched executions of those increments, merged in time order: one
// event per frame counted.
std::vector<uint64_t> FrameCountEvents(const testpc::Machine& m, const std::vector<uint32_t>& increments);

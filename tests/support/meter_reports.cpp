#include "tests/support/meter_reports.h"

#include <algorithm>

#include "framemeter/rate_text.h"
#include "testpc/code_scan.h"

std::string ExpectedRateText(uint32_t frames) {
  ShortText n = RateNumberText(static_cast<uint64_t>(frames) * TimerClockHz,
                               kReportTickPeriods * TickDivisor);
  return std::string(n.chars, n.length) + " fps";
}

std::vector<uint32_t> FrameCountIncrements(const testpc::Machine& m, const testpc::Symbols& symbols) {
  return testpc::IncrementsOf(m, symbols.offset("FrameCount"));
}

std::vector<uint64_t> FrameCountEvents(const testpc::Machine& m,
                                       const std::vector<uint32_t>& increments) {
  std::vector<uint64_t> all;
  for (uint32_t at : increments) {
    const std::vector<uint64_t>& e = m.executions(at);
    all.insert(all.end(), e.begin(), e.end());
  }
  std::sort(all.begin(), all.end());
  return all;
}

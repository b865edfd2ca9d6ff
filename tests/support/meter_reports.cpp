#include "tests/support/meter_reports.h"

#include <algorithm>
#include <cstdio>

#include "testpc/code_scan.h"

// Worked out here from the formula, not with the program's own code: the
// rate is frames * 1193180 / (56 * 65536) frames a second, shown whole from
// 10000 up (half-way to the even neighbour), else to two decimals.
std::string ExpectedRateText(uint32_t frames) {
  const unsigned __int128 numerator = static_cast<unsigned __int128>(frames) * 1193180u;
  const uint64_t denominator = uint64_t{kReportTickPeriods} * 65536u;
  char number[32];
  if (numerator >= static_cast<unsigned __int128>(10000u) * denominator) {
    uint64_t whole = static_cast<uint64_t>(numerator / denominator);
    unsigned __int128 twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && (whole & 1))) ++whole;
    std::snprintf(number, sizeof number, "%10llu", static_cast<unsigned long long>(whole));
  } else {
    uint64_t hundredths = static_cast<uint64_t>((numerator * 100 + denominator / 2) / denominator);
    std::snprintf(number, sizeof number, "%7llu.%02llu", static_cast<unsigned long long>(hundredths / 100),
                  static_cast<unsigned long long>(hundredths % 100));
  }
  return std::string(number) + " fps";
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

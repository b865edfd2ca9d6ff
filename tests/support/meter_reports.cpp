#include "tests/support/meter_reports.h"

#include <algorithm>

#include "framemeter/rate_text.h"

std::string ExpectedRateText(uint32_t frames) {
  ShortText n = RateNumberText(static_cast<uint64_t>(frames) * TimerClockHz,
                               kReportTickPeriods * TickDivisor);
  return std::string(n.chars, n.length) + " fps";
}

std::vector<uint32_t> FrameCountIncrements(const testpc::Machine& m, const testpc::Symbols& symbols) {
  uint16_t at = symbols.offset("FrameCount");
  std::vector<uint32_t> found;
  uint32_t base = m.program(0x100);
  std::vector<uint8_t> image = m.read_bytes(base, m.image_size());
  for (size_t i = 0; i + 5 <= image.size(); ++i) {
    if (image[i] == 0x66 && image[i + 1] == 0xFF && image[i + 2] == 0x06 &&
        image[i + 3] == (at & 0xFF) && image[i + 4] == (at >> 8)) {
      found.push_back(base + static_cast<uint32_t>(i));
    }
  }
  return found;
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

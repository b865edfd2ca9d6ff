// stars-session: runs STARS.COM in the test PC under a scenario and prints
// each rate text as it appears on the screen, then saves three screenshots:
// the paced run (halfway to the first key), the measured run (just before
// the second key) and the final screen.
//
//   stars-session STARS.COM SCENARIO.json OUTDIR
//
// The scenario needs two keys. Times printed are from the start of the
// measured run (the meter's installation).
#include <cstdio>
#include <stdexcept>
#include <string>

#include "testpc/machine.h"
#include "testpc/readback.h"
#include "testpc/symbols.h"
#include "testpc/vga.h"

using testpc::Machine;
using testpc::StopReason;

namespace {

constexpr uint32_t kTextBytes = 8 * 320;  // rows 0..7 hold the rate text
constexpr int kCells = 14;
constexpr uint64_t kPollHz = 1000;

bool Shot(const Machine& m, const std::string& path, const char* what) {
  bool ok = m.screenshot(path);
  std::printf("%-13s %s%s\n", what, path.c_str(), ok ? "" : " (FAILED)");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stars-session STARS.COM SCENARIO.json OUTDIR\n");
    return 2;
  }
  std::string com = argv[1], out = argv[3];
  try {
    testpc::Scenario sc = testpc::Scenario::load(argv[2]);
    if (sc.keys.size() < 2) throw std::runtime_error("the scenario needs two keys");
    std::string elf = com.substr(0, com.rfind('.')) + ".elf";
    testpc::Symbols sym = testpc::Symbols::load(elf);
    Machine m(sc);
    m.load_com(com);
    uint32_t fg_at = m.program(sym.offset("MeterForeground")), bg_at = m.program(sym.offset("MeterBackground"));
    double first = sc.keys[0].at, second = sc.keys[1].at;
    std::printf("STARS.COM in the test PC at %llu instructions a second; keys at %.2f s and %.2f s\n",
                (unsigned long long)sc.cpu_hz, first, second);

    bool ok = true;
    auto r = m.run_to(m.at_seconds(first / 2));
    if (r.reason != StopReason::Limit) throw std::runtime_error(std::string("paced run: ") + to_string(r.reason));
    ok &= Shot(m, out + "/paced.png", "paced run:");

    r = m.run_until([](Machine& mm) { return mm.vector(0x1C) != mm.default_vector(0x1C); }, 100);
    if (r.reason != StopReason::Condition) throw std::runtime_error(std::string("no meter: ") + to_string(r.reason));
    uint64_t hooked = m.instructions();
    std::printf("measured run from %.3f s; times below are from there\n", m.seconds());
    m.set_video_log_range(0, kTextBytes);
    m.clear_video_log();
    m.set_video_log(true);

    // A draw is done once a whole poll period passes without a byte store
    // into the text rows; only then is the screen read, never mid-draw.
    size_t seen = 0;
    bool drawing = false;
    uint64_t last_store = 0;
    int reports = 0;
    std::string last_text;
    uint64_t measured_shot = m.at_seconds(second) - sc.cpu_hz / 20;
    bool measured_taken = false;
    auto poll = [&](Machine& mm) {
      const auto& log = mm.video_stores();
      bool stored = false;
      for (; seen < log.size(); ++seen) {
        if (log[seen].size == 1) {
          stored = true;
          last_store = log[seen].instruction;
        }
      }
      if (stored) {
        drawing = true;
        return false;
      }
      if (drawing && mm.vga().mode() == 0x13) {
        drawing = false;
        std::string text = testpc::read_glyph_text(mm, 0, 0, kCells, mm.read8(fg_at), mm.read8(bg_at));
        if (text.find('\0') == std::string::npos) {
          double at = double(last_store - hooked) / double(mm.cpu_hz());
          if (reports == 0 && last_text.empty())
            std::printf("placeholder at %.2f s: %s\n", at, text.c_str());
          else
            std::printf("report %d at %.2f s: %s\n", ++reports, at, text.c_str());
          std::fflush(stdout);
          last_text = text;
        }
      }
      return !measured_taken && mm.instructions() >= measured_shot;
    };
    for (;;) {
      r = m.run_until(poll, sc.cpu_hz / kPollHz);
      if (r.reason != StopReason::Condition) break;
      measured_taken = true;
      ok &= Shot(m, out + "/measured.png", "measured run:");
    }
    if (r.reason != StopReason::Exited) throw std::runtime_error(std::string("run: ") + to_string(r.reason) + " " + r.detail);
    ok &= Shot(m, out + "/final.png", "final screen:");
    std::printf("exit code %d at %.2f s; %zu stray accesses\n", m.exit_code(), m.seconds(), m.violations().size());
    if (!measured_taken) std::printf("no measured-run screenshot: the run ended first\n");
    return ok && m.violations().empty() && m.exit_code() == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stars-session: %s\n", e.what());
    return 2;
  }
}

// testpc_bench: host time per million emulated instructions, for the three
// loops of bench_loops.COM and optionally a .COM under a scenario
// (testpc_bench [FILE.COM SCENARIO.json]). Also runs the register loop in
// bare Unicorn with no hooks, to show what exact counting costs.
#include <unicorn/unicorn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "testpc/machine.h"

using namespace testpc;
using Clk = std::chrono::steady_clock;

static double since(Clk::time_point t0) { return std::chrono::duration<double>(Clk::now() - t0).count(); }

int main(int argc, char** argv) {
    std::string com = std::string(TESTPC_COM_DIR) + "/bench_loops.COM";
    Machine m;
    m.load_com(com);
    const char* names[] = {"registers", "RAM stores", "A000h stores"};
    for (const char* name : names) {
        uint64_t i0 = m.instructions();
        auto t0 = Clk::now();
        RunResult r = m.run();
        double s = since(t0);
        uint64_t n = m.instructions() - i0;
        std::printf("%-13s %9llu instructions %7.3f s  %6.1f ms per million  (%s)\n", name, (unsigned long long)n, s,
                    s * 1e9 / double(n), to_string(r.reason));
    }

    // The register loop with no hooks at all.
    std::ifstream f(com, std::ios::binary);
    std::vector<uint8_t> img((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    uc_engine* uc;
    uc_open(UC_ARCH_X86, UC_MODE_16, &uc);
    uc_mem_map(uc, 0x10000, 0x10000, UC_PROT_ALL);
    uc_mem_write(uc, 0x10100, img.data(), img.size());
    uint32_t seg = 0x1000, sp = 0xFFFE;
    uc_reg_write(uc, UC_X86_REG_CS, &seg);
    uc_reg_write(uc, UC_X86_REG_DS, &seg);
    uc_reg_write(uc, UC_X86_REG_SS, &seg);
    uc_reg_write(uc, UC_X86_REG_ESP, &sp);
    // Stop at the first int: its address is 4 bytes... find CD F0 in the image.
    size_t stop = 0;
    for (size_t i = 0; i + 1 < img.size(); i++)
        if (img[i] == 0xCD && img[i + 1] == 0xF0) {
            stop = i;
            break;
        }
    auto t0 = Clk::now();
    uc_emu_start(uc, 0x10100, 0x10100 + stop, 0, 0);
    double s = since(t0);
    std::printf("%-13s %9u instructions %7.3f s  %6.1f ms per million  (bare Unicorn, no hooks)\n", "registers",
                4000002u, s, s * 1e9 / 4000002.0);
    uc_close(uc);

    if (argc == 3) {
        Machine p(Scenario::load(argv[2]));
        p.load_com(argv[1]);
        auto t1 = Clk::now();
        RunResult r;
        do r = p.run();
        while (r.reason == StopReason::HostCall);
        double ps = since(t1);
        std::printf("%s: %llu instructions (%llu idle) %.3f s, %.1f ms per million executed (%s)\n", argv[1],
                    (unsigned long long)p.instructions(), (unsigned long long)p.idle_instructions(), ps,
                    ps * 1e9 / double(p.instructions() - p.idle_instructions()), to_string(r.reason));
    }
    return 0;
}

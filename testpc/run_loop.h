// The run loop: the CPU runs in slices that end at the next event (a tick, a
// key, the run's budget, the scenario's limit); between slices keys enter
// the BIOS buffer and IRQ0 is delivered when the CPU and the PIC let it in.
// A halt or a wait for a key skips time to the next event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace testpc {

class Cpu;
class Memory;
class Pic;
class TickTimer;
class Keyboard;
class Interrupts;

enum class StopReason {
    Exited,     // INT 21h AH=4Ch or INT 20h
    HostCall,   // the program executed INT host_call_vector; run() again continues after it
    Limit,      // the budget given to this run call is used up
    Timeout,    // the scenario's seconds / max_instructions are used up
    Condition,  // run_until's predicate became true
    Fault,      // CPU error, unmapped access, ROM write, halt with interrupts off
};
const char* to_string(StopReason r);

struct RunResult {
    StopReason reason = StopReason::Limit;
    std::string detail;  // for faults: what and where
};

class RunLoop {
public:
    // limit: the scenario's limit as an instruction count.
    RunLoop(Cpu& cpu, Memory& memory, Pic& pic, TickTimer& timer, Keyboard& keyboard, Interrupts& interrupts,
            uint64_t limit)
        : cpu_(cpu),
          memory_(memory),
          pic_(pic),
          timer_(timer),
          keyboard_(keyboard),
          interrupts_(interrupts),
          limit_(limit) {}

    // Runs up to instruction `target`; pred (if any) is checked every
    // check_every instructions and at every stop.
    RunResult run(uint64_t target, const std::function<bool()>& pred, uint64_t check_every);

    // The one way a program ends: DOS's exit calls and INT 20h.
    void end_program(int code);
    bool exited() const { return exited_; }
    int exit_code() const { return exit_code_; }

    // An EOI or unmask may open the way for a pending tick.
    void pic_changed();

private:
    void process_events();
    void deliver_irq0();
    uint64_t next_event() const;
    RunResult exited_result() const;
    RunResult fault_result() const;

    Cpu& cpu_;
    Memory& memory_;
    Pic& pic_;
    TickTimer& timer_;
    Keyboard& keyboard_;
    Interrupts& interrupts_;
    uint64_t limit_;
    bool exited_ = false;
    int exit_code_ = 0;
};

}  // namespace testpc

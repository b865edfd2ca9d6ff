// The test PC: a deterministic real-mode PC around the Unicorn CPU emulator
// that loads a .COM program and models the firmware, DOS and hardware it uses.
//
// Time is the instruction count: one emulated second is Scenario::cpu_hz
// instructions (a rep-prefixed string instruction counts once per
// iteration). Hardware interrupts are delivered between instructions.
//
// Memory map (linear):
//   00000-00FFF  IVT and BDA, guarded (see Scenario::allowed)
//   PSP*16 +64K  the program segment: PSP, image at 100h, fill pattern after
//   A0000-AFFFF  graphics window (VideoWindow device), always allowed
//   B8000-BFFFF  text memory, always allowed
//   F0000-FFFFF  ROM, read-only: default interrupt handlers, timer stub, font
// Anything else is unmapped; touching it stops the run with a violation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "testpc/devices.h"
#include "testpc/scenario.h"

struct uc_struct;

namespace testpc {

class Vga;
class Pit;
class Pic;
class VbeFirmware;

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
    std::string detail;   // for faults: what and where
};

enum class Reg { EAX, EBX, ECX, EDX, ESI, EDI, EBP, ESP, EIP, EFLAGS, CS, DS, ES, SS, FS, GS };

struct Violation {
    uint32_t address = 0;
    bool write = false;
    unsigned size = 0;
    uint16_t cs = 0, ip = 0;
    uint64_t instruction = 0;
    bool unmapped = false;
};

struct ModeSet {
    uint64_t instruction = 0;
    double seconds = 0;
    uint8_t mode = 0;
    bool cleared = true;   // AL bit 7 clear
};

struct ToneEvent {
    uint64_t instruction = 0;
    double seconds = 0;
    bool on = false;
    uint16_t divisor = 0;   // channel 2 reload value as written (0 means 65536)
    double hz = 0;          // 1193182 / divisor
};

struct VideoStore {
    uint64_t instruction = 0;
    uint32_t offset = 0;    // from A0000h
    uint32_t value = 0;
    unsigned size = 0;      // 1, 2 or 4
};

struct PortAccess {
    uint64_t instruction = 0;
    uint16_t port = 0;
    uint32_t value = 0;
    unsigned size = 0;
    bool write = false;
};

struct ServiceCall {
    uint64_t instruction = 0;
    uint8_t vector = 0;
    uint32_t eax = 0, ebx = 0;
    uint16_t cs = 0, ip = 0;  // after the int
};

struct KeyDelivery {
    uint64_t instruction = 0;
    uint8_t scan = 0, ascii = 0;
    bool dropped = false;     // buffer was full
};

class Machine : public Clock {
public:
    explicit Machine(const Scenario& scenario = Scenario());
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const Scenario& scenario() const { return scenario_; }

    // Loading: PSP at scenario.psp_segment, image at PSP:0100h,
    // CS=DS=ES=SS=PSP, IP=0100h, SP=FFFEh with a zero word on the stack.
    void load_com(const std::string& path);
    void load_com_bytes(const std::vector<uint8_t>& image);

    // Running. Every call also stops at the scenario's limits (Timeout).
    RunResult run(uint64_t max_instructions = UINT64_MAX);  // budget from now
    RunResult run_to(uint64_t instruction);                 // absolute count
    RunResult run_for(double seconds);                      // budget in seconds
    // Runs until pred(*this) is true, checked every check_every instructions
    // (and at every stop); returns Condition then.
    RunResult run_until(const std::function<bool(Machine&)>& pred,
                        uint64_t check_every = 1000, uint64_t max_instructions = UINT64_MAX);

    // Time.
    uint64_t now() const override { return icount_; }
    uint64_t cpu_hz() const override { return scenario_.cpu_hz; }
    uint64_t instructions() const { return icount_; }
    uint64_t idle_instructions() const { return idle_; }  // time skipped while halted or waiting
    uint64_t at_seconds(double s) const;                   // instruction count of that time

    // Memory, linear or seg:off. Host accesses are never guarded.
    uint8_t read8(uint32_t linear) const;
    uint16_t read16(uint32_t linear) const;
    uint32_t read32(uint32_t linear) const;
    std::vector<uint8_t> read_bytes(uint32_t linear, size_t n) const;
    void write8(uint32_t linear, uint8_t v);
    void write16(uint32_t linear, uint16_t v);
    void write32(uint32_t linear, uint32_t v);
    void write_bytes(uint32_t linear, const void* data, size_t n);
    static uint32_t linear(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }
    uint16_t psp_segment() const { return scenario_.psp_segment; }
    uint32_t program(uint16_t offset) const { return linear(psp_segment(), offset); }
    size_t image_size() const { return image_size_; }

    // Registers (EIP is the offset in CS, the Unicorn stop quirk corrected).
    uint32_t reg(Reg r) const;
    void set_reg(Reg r, uint32_t value);
    uint16_t ip() const { return uint16_t(reg(Reg::EIP)); }
    FarPtr vector(uint8_t n) const;               // IVT entry
    FarPtr default_vector(uint8_t n) const;       // the ROM handler installed at power-on
    FarPtr rom_font() const;                      // 256 glyphs, 8 bytes each

    // Outcome and records.
    bool exited() const { return exited_; }
    int exit_code() const { return exit_code_; }
    const std::vector<ModeSet>& mode_sets() const { return mode_sets_; }
    const std::vector<ToneEvent>& tone_events() const;
    const std::vector<Violation>& violations() const { return violations_; }
    const std::vector<ServiceCall>& unknown_services() const { return unknown_; }
    const std::vector<KeyDelivery>& keys_delivered() const { return keys_delivered_; }
    const std::string& dos_output() const { return dos_output_; }  // INT 21h AH=09h text
    uint64_t ticks_delivered() const { return ticks_delivered_; }
    uint64_t ticks_raised() const { return ticks_raised_; }
    uint64_t ticks_lost() const { return ticks_lost_; }   // raised while one was still pending
    uint64_t int1c_dispatches() const { return int1c_; }
    uint64_t host_calls() const { return host_calls_; }
    uint64_t tick_time(uint64_t k) const;   // instruction count of tick k (k >= 1)

    void set_video_log(bool on) { video_log_on_ = on; }
    // Log only stores whose offset from A0000h lies in [begin, end).
    void set_video_log_range(uint32_t begin, uint32_t end) { video_log_begin_ = begin; video_log_end_ = end; }
    const std::vector<VideoStore>& video_stores() const { return video_log_; }
    void clear_video_log() { video_log_.clear(); }
    // Instruction counts at which the instruction at a linear address began.
    void watch_execution(uint32_t linear) { watches_[linear]; }
    const std::vector<uint64_t>& executions(uint32_t linear) const;
    void set_port_log(bool on) { port_log_on_ = on; }
    const std::vector<PortAccess>& port_log() const { return port_log_; }
    void clear_port_log() { port_log_.clear(); }
    const std::vector<PortAccess>& unknown_ports() const { return unknown_ports_; }

    // Guard configuration (replaces or extends the scenario's set).
    void set_allowed(const std::vector<AllowedRange>& ranges) { allowed_ = ranges; }
    void allow(uint32_t begin, uint32_t end, bool read, bool write) { allowed_.push_back({begin, end, read, write}); }

    void schedule_key(double at, uint8_t scan, uint8_t ascii);

    // Devices.
    Vga& vga() { return *vga_; }
    const Vga& vga() const { return *vga_; }
    Pit& pit() { return *pit_; }
    // The VBE firmware and its banked framebuffer (testpc/vbe.h); set up from
    // Scenario::vbe, configurable before load_com.
    VbeFirmware& vbe() { return *vbe_; }
    const VbeFirmware& vbe() const { return *vbe_; }
    void attach_ports(uint16_t first, uint16_t last, PortDevice* dev);
    void set_video_window(VideoWindow* w) { window_ = w; }

    // Screens. Text cells are char | attr << 8, 80x25.
    std::vector<uint16_t> text_cells() const;
    std::string text_row(int row) const;          // 80 CP437 bytes
    bool screenshot(const std::string& png_path) const;  // of the current mode

    // Extension point for firmware added later (e.g. VBE on INT 10h AH=4Fh):
    // a handler sees the registers at the int and returns true when it
    // served the call. Handlers run before the built-in services.
    using ServiceHandler = std::function<bool(Machine&)>;
    void add_service(uint8_t vector, ServiceHandler handler);
    // Registers as the service left them are written back by the handler
    // with set_reg; set_flag changes one bit of the FLAGS the int returns.
    void set_flag(uint32_t mask, bool on);

    struct Impl;   // CPU hook glue (machine.cpp)
    friend struct Impl;
    friend class VbeFirmware;

private:
    void map_memory();
    void build_rom();
    void init_bda();
    void set_ivt_defaults();
    RunResult run_core(uint64_t target, const std::function<bool(Machine&)>* pred, uint64_t check_every);
    void process_events();
    bool deliver_irq0();
    void push16(uint16_t v);
    void dispatch_ivt(uint8_t n, uint16_t ret_ip);
    void reschedule();
    uint64_t next_event() const;

    // interrupts and services (bios.cpp)
    void on_interrupt(uint32_t intno);
    bool service(uint8_t n);   // true when handled on the host
    void int10();
    void int16();
    void int1a();
    void int21();
    void unknown_service(uint8_t n);
    void set_mode(uint8_t mode);
    void key_into_buffer(const KeyPress& k);

    // port and memory glue
    uint32_t port_in(uint16_t port, int size);
    void port_out(uint16_t port, int size, uint32_t value);
    uint64_t page0_read(uint64_t off, unsigned size);
    void page0_write(uint64_t off, unsigned size, uint64_t value);
    uint64_t window_read(uint64_t off, unsigned size);
    void window_write(uint64_t off, unsigned size, uint64_t value);
    bool guard_allows(uint32_t addr, unsigned size, bool write) const;
    void record_violation(uint32_t addr, unsigned size, bool write, bool unmapped);
    uint16_t current_cs() const;

    // firmware glue (for VbeFirmware)
    void rom_write(uint16_t offset, const void* data, size_t n);
    void firmware_bytes(uint32_t linear, const void* data, size_t n);   // maps read-only memory as needed
    void firmware_stray_store(uint32_t linear, unsigned size);
    void power_on_mode(uint8_t mode);

    enum class Stop { None, Slice, Exit, HostCall, Wait, Fault };

    Scenario scenario_;
    uc_struct* uc_ = nullptr;
    std::unique_ptr<Vga> vga_;
    std::unique_ptr<Pit> pit_;
    std::unique_ptr<Pic> pic_;
    std::unique_ptr<VbeFirmware> vbe_;
    std::vector<uint32_t> firmware_pages_;   // pages mapped for firmware data
    std::vector<PortDevice*> ports_;   // 65536 entries
    VideoWindow* window_ = nullptr;
    uint8_t page0_[0x1000] = {};
    std::vector<AllowedRange> allowed_;

    // CPU loop state
    uint64_t icount_ = 0;
    uint64_t idle_ = 0;
    uint64_t stop_at_ = 0;
    uint64_t limit_ = UINT64_MAX;      // scenario limit as an instruction count
    uint64_t last_pc_ = 0;
    bool irq_wait_ = false;           // a tick is pending: check IF every instruction
    Stop stop_ = Stop::None;
    std::string fault_;
    size_t image_size_ = 0;

    // timer
    uint64_t next_tick_k_ = 1;
    uint64_t next_tick_at_ = 0;
    bool tick_pending_ = false;
    uint64_t ticks_raised_ = 0, ticks_delivered_ = 0, ticks_lost_ = 0, int1c_ = 0;

    // keyboard
    std::vector<KeyPress> keys_;       // sorted by time, not yet delivered
    size_t next_key_ = 0;
    std::vector<KeyDelivery> keys_delivered_;

    // records
    bool exited_ = false;
    int exit_code_ = 0;
    uint64_t host_calls_ = 0;
    std::vector<ModeSet> mode_sets_;
    std::vector<Violation> violations_;
    std::vector<ServiceCall> unknown_;
    std::string dos_output_;
    bool video_log_on_ = false;
    uint32_t video_log_begin_ = 0, video_log_end_ = UINT32_MAX;
    std::unordered_map<uint32_t, std::vector<uint64_t>> watches_;
    std::vector<VideoStore> video_log_;
    bool port_log_on_ = false;
    std::vector<PortAccess> port_log_;
    std::vector<PortAccess> unknown_ports_;
    std::vector<std::pair<uint8_t, ServiceHandler>> service_handlers_;
};

}  // namespace testpc

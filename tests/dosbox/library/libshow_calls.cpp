/*
 * Issues single video BIOS and DOS interrupts through inline assembly, polls the BIOS tick count,
 * and writes text or hex to the debug port. No state is kept between calls, so the order is the
 * caller's: the handle from CreateFile goes to WriteFar, then to CloseFile. The senders write to
 * the port without probing it, which leaves asking DebugPortThere first to the caller.
 */
#include "tests/dosbox/library/libshow_calls.h"

#include "pc/far_mem.h"
#include "pc/io.h"

namespace libshow {

uint16_t VideoCall(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, void* di) {
    uint32_t a = ax, b = bx, c = cx, d = dx;
    uint32_t dd = reinterpret_cast<uintptr_t>(di);
    // EBP is saved by hand because the BIOS may change it and the clobber list does not name it.
    asm volatile(
        "pushw %%es\n\tpushl %%ebp\n\tpushw %%ds\n\tpopw %%es\n\t"
        "int $0x10\n\tpopl %%ebp\n\tpopw %%es"
        : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+D"(dd)
        :
        : "esi", "cc", "memory");
    return static_cast<uint16_t>(a);
}

uint16_t CurrentVbeMode() {
    uint32_t a = 0x4F03, b = 0;
    asm volatile("pushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
                 : "+a"(a), "+b"(b)
                 :
                 : "ecx", "edx", "esi", "edi", "cc", "memory");
    // AX = 004Fh means supported and successful; BX = 4120h, for example, then gives 0120h.
    return static_cast<uint16_t>(a) == 0x004F ? static_cast<uint16_t>(b & 0x3FFF) : 0xFFFF;
}

uint16_t DataSegment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

void WaitTicks(uint16_t n) {
    set_fs(0x40);
    // The 16-bit unsigned difference survives a wrap: from FFFEh to 0003h counts as 5 ticks.
    uint16_t start = rdfs16(0x6C);
    while (static_cast<uint16_t>(rdfs16(0x6C) - start) < n) set_fs(0x40);
}

bool CreateFile(const char* name, uint16_t& handle) {
    uint16_t ax = 0x3C00;
    uint8_t failed;
    asm volatile("int $0x21\n\tsetc %0" : "=qm"(failed), "+a"(ax) : "c"(0), "d"(name) : "cc", "memory");
    // After a failure this is the DOS error code, not a handle.
    handle = ax;
    return !failed;
}

bool WriteFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count) {
    uint16_t ax = 0x4000;
    uint8_t failed;
    // DS is restored before setc, which may store to memory through it; popw leaves the carry from
    // DOS intact.
    asm volatile("pushw %%ds\n\tmovw %w[seg], %%ds\n\tint $0x21\n\tpopw %%ds\n\tsetc %[failed]"
                 : "+a"(ax), [failed] "=qm"(failed)
                 : [seg] "r"(seg), "b"(handle), "c"(count), "d"(off)
                 : "cc", "memory");
    return !failed && ax == count;
}

bool CloseFile(uint16_t handle) {
    uint16_t ax = 0x3E00;
    uint8_t failed;
    asm volatile("int $0x21\n\tsetc %0" : "=qm"(failed), "+a"(ax) : "b"(handle) : "cc", "memory");
    return !failed;
}

const uint16_t DebugPort = 0xE9;

bool DebugPortThere() { return inb(DebugPort) == DebugPort; }

void SendFar(uint16_t seg, uint16_t off, uint16_t count) {
    static const char digits[] = "0123456789ABCDEF";
    while (count) {
        // A count of 150 gives lines of 64, 64 and 22 bytes; 0 sends nothing.
        uint16_t n = count < 64 ? count : 64;
        uint16_t flags;  // in a register: a push left between statements moves ESP
        asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
        for (const char* p = "show "; *p; ++p) outb(static_cast<uint8_t>(*p), DebugPort);
        for (uint16_t i = 0; i < n; ++i) {
            set_fs(seg);
            uint8_t b = rdfs8(static_cast<uint16_t>(off + i));
            outb(static_cast<uint8_t>(digits[b >> 4]), DebugPort);
            outb(static_cast<uint8_t>(digits[b & 15]), DebugPort);
        }
        outb('\n', DebugPort);
        // Restoring the saved flags, rather than a plain sti, keeps interrupts off for a caller
        // that had them off.
        asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
        off = static_cast<uint16_t>(off + n);
        count = static_cast<uint16_t>(count - n);
    }
}

void SendLine(const char* text) {
    for (const char* p = text; *p; ++p) outb(static_cast<uint8_t>(*p), DebugPort);
    outb('\n', DebugPort);
}

}  // namespace libshow

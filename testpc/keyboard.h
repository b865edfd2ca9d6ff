// The keyboard: keystrokes scheduled at emulated times go into the BIOS
// buffer in the BDA (head 41Ah, tail 41Ch, bounds 480h/482h) as the BIOS's
// IRQ1 handler would put them, and INT 16h reads them from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testpc {

class Cpu;
class Memory;

struct KeyPress {
    double at = 0;  // emulated seconds
    uint8_t scan = 0;
    uint8_t ascii = 0;
};

struct KeyDelivery {
    uint64_t instruction = 0;
    uint8_t scan = 0, ascii = 0;
    bool dropped = false;  // buffer was full
};

class Keyboard {
public:
    Keyboard(Cpu& cpu, Memory& memory) : cpu_(cpu), memory_(memory) {}

    void schedule(double at, uint8_t scan, uint8_t ascii);
    bool keys_left() const { return next_ < keys_.size(); }
    uint64_t next_at() const;  // instruction count of the next key, UINT64_MAX if none
    void deliver_due();        // every key due by now, into the buffer

    // INT 16h AH=00h/10h (an empty buffer waits for the next key, or
    // returns 0 when none is left), 01h/11h, 02h; false for other functions.
    bool int16();

    const std::vector<KeyDelivery>& delivered() const { return delivered_; }

private:
    void into_buffer(const KeyPress& k);

    Cpu& cpu_;
    Memory& memory_;
    std::vector<KeyPress> keys_;  // sorted by time
    size_t next_ = 0;             // first not yet delivered
    std::vector<KeyDelivery> delivered_;
};

}  // namespace testpc

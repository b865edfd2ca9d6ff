/*
 * Feeds scheduled keystrokes to the program through the BIOS ring buffer. Keys wait in a list
 * sorted by time; deliver_due() moves those whose time has come into the buffer, and int16() takes
 * them out or peeks at them. The two meet only in emulated memory, so a program may also read or
 * change the buffer itself. A read that finds it empty stops the slice and relies on next_at() to
 * tell when time may move on.
 */
#include "testpc/keyboard.h"

#include <algorithm>
#include <stdexcept>

#include "testpc/cpu.h"
#include "testpc/memory.h"

namespace testpc {

namespace {
constexpr uint32_t kHead = 0x41A, kTail = 0x41C, kStart = 0x480, kEnd = 0x482, kShiftFlags = 0x417;
}

void Keyboard::schedule(double at, uint8_t scan, uint8_t ascii) {
    // Written as a negation so that NaN is refused as well.
    if (!(at >= 0)) throw std::runtime_error("key time must be >= 0");
    KeyPress k{at, scan, ascii};
    // The search starts at the first undelivered key, so next_ stays valid, and keys with equal
    // times keep the order in which they were scheduled.
    auto pos = std::upper_bound(keys_.begin() + long(next_), keys_.end(), k,
                                [](const KeyPress& a, const KeyPress& b) { return a.at < b.at; });
    keys_.insert(pos, k);
}

uint64_t Keyboard::next_at() const { return keys_left() ? cpu_.at_seconds(keys_[next_].at) : UINT64_MAX; }

void Keyboard::deliver_due() {
    while (keys_left() && cpu_.at_seconds(keys_[next_].at) <= cpu_.now()) into_buffer(keys_[next_++]);
}

void Keyboard::into_buffer(const KeyPress& k) {
    uint16_t head = memory_.read16(kHead), tail = memory_.read16(kTail);
    uint16_t start = memory_.read16(kStart), end = memory_.read16(kEnd);
    uint16_t next = uint16_t(tail + 2);
    if (next >= end) next = start;
    // Head equal to tail means empty, so one slot must stay free: with bounds 1Eh and 3Eh, 16
    // slots hold 15 keys. A key that finds the buffer full is logged as dropped.
    KeyDelivery d{cpu_.now(), k.scan, k.ascii, next == head};
    if (!d.dropped) {
        // The scan code is the high byte: scan 1Ch with ASCII 0Dh is stored as 1C0Dh.
        memory_.write16(0x400u + tail, uint16_t(k.scan << 8 | k.ascii));
        memory_.write16(kTail, next);
    }
    delivered_.push_back(d);
}

bool Keyboard::int16() {
    uint32_t eax = cpu_.reg(Reg::EAX);
    uint8_t ah = uint8_t(eax >> 8);
    uint16_t head = memory_.read16(kHead), tail = memory_.read16(kTail);
    switch (ah) {
        case 0x00:
        case 0x10:
            if (head == tail) {
                if (keys_left()) {
                    // Runs the int again once time has passed.
                    cpu_.set_reg(Reg::EIP, uint16_t(cpu_.ip() - 2));
                    cpu_.stop(Stop::Wait);
                } else {
                    cpu_.set_reg(Reg::EAX, eax & 0xFFFF0000u);
                }
                return true;
            }
            {
                uint16_t next = uint16_t(head + 2);
                if (next >= memory_.read16(kEnd)) next = memory_.read16(kStart);
                cpu_.set_reg(Reg::EAX, (eax & 0xFFFF0000u) | memory_.read16(0x400u + head));
                memory_.write16(kHead, next);
            }
            return true;
        case 0x01:
        case 0x11:
            // A peek: the key is copied to AX and the head stays, so a later AH=00h still gets it.
            // ZF tells the program whether a key was there.
            if (head == tail) {
                cpu_.set_flag(kFlagZF, true);
            } else {
                cpu_.set_reg(Reg::EAX, (eax & 0xFFFF0000u) | memory_.read16(0x400u + head));
                cpu_.set_flag(kFlagZF, false);
            }
            return true;
        case 0x02: cpu_.set_reg(Reg::EAX, (eax & 0xFFFFFF00u) | memory_.read8(kShiftFlags)); return true;
    }
    return false;
}

}  // namespace testpc

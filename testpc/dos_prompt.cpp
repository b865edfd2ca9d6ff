/*
 * Imitates the DOS shell after a program ends, drawing straight into text memory. A short-lived
 * teletype loads the cursor from the BIOS data area, prints the prompt and echoes the keys still
 * waiting in the BIOS buffer. Its destructor stores the final cursor, so the cursor in memory and
 * in the CRTC stays old until the function returns.
 */
#include "testpc/dos_prompt.h"

#include "testpc/machine.h"
#include "testpc/vga_registers.h"

namespace testpc {
namespace {

constexpr uint32_t kText = 0xB8000, kCursor = 0x450;
constexpr uint32_t kHead = 0x41A, kTail = 0x41C, kStart = 0x480, kEnd = 0x482;
constexpr int kCols = 80, kRows = 25;
constexpr uint8_t kAttr = 0x07;

class Teletype {
public:
    explicit Teletype(Machine& m) : m_(m), col_(m.read8(kCursor)), row_(m.read8(kCursor + 1)) {}
    ~Teletype() {
        m_.write8(kCursor, uint8_t(col_));
        m_.write8(kCursor + 1, uint8_t(row_));
        // The CRTC takes the cursor as a cell number split over two registers, each selected
        // through the index port before its data is written. Row 24, column 4 is cell 1924, or
        // 0784h: 07h goes to the high register, 84h to the low.
        uint16_t cell = uint16_t(row_ * kCols + col_);
        using namespace vga_regs;
        m_.vga().out8(kCrtcIndexPort, kCrtcCursorHigh);
        m_.vga().out8(kCrtcDataPort, uint8_t(cell >> 8));
        m_.vga().out8(kCrtcIndexPort, kCrtcCursorLow);
        m_.vga().out8(kCrtcDataPort, uint8_t(cell));
    }
    void put(char c) {
        if (c == '\r') {
            col_ = 0;
        } else if (c == '\n') {
            line_feed();
        } else {
            m_.write16(kText + uint32_t(row_ * kCols + col_) * 2, uint16_t(kAttr << 8 | uint8_t(c)));
            if (++col_ == kCols) {
                col_ = 0;
                line_feed();
            }
        }
    }
    void put(const std::string& s) {
        for (char c : s) put(c);
    }

private:
    void line_feed() {
        // Below the last row the cursor stays on it, rows 1 to 24 move up one and the freed row is
        // filled with spaces.
        if (++row_ < kRows) return;
        row_ = kRows - 1;
        for (uint32_t i = 0; i < uint32_t((kRows - 1) * kCols); ++i) {
            m_.write16(kText + i * 2, m_.read16(kText + (i + kCols) * 2));
        }
        for (int c = 0; c < kCols; ++c) m_.write16(kText + uint32_t((kRows - 1) * kCols + c) * 2, kAttr << 8 | ' ');
    }

    Machine& m_;
    int col_, row_;
};

}  // namespace

void ShowDosPrompt(Machine& m, const std::string& prompt) {
    if (m.vga().mode() != 3) return;
    Teletype tty(m);
    tty.put("\r\n" + prompt);
    bool typed = false;
    for (;;) {
        uint16_t head = m.read16(kHead), tail = m.read16(kTail);
        if (head == tail) break;
        // Head and tail are offsets from segment 40h, hence the 400h.
        uint8_t ascii = m.read8(0x400u + head);
        uint16_t next = uint16_t(head + 2);
        if (next >= m.read16(kEnd)) next = m.read16(kStart);
        // The key leaves the buffer before it is examined, so the one that ends the loop is
        // consumed too, while those behind it stay.
        m.write16(kHead, next);
        if (ascii == '\r' && !typed) {
            tty.put("\r\n" + prompt);
        } else if (ascii >= 0x20 && ascii < 0x7F) {
            tty.put(char(ascii));
            typed = true;
        } else {
            break;  // a command line to run: what it does is not modelled
        }
    }
}

}  // namespace testpc

#include "testpc/pic.h"

namespace testpc {

uint8_t Pic::in8(uint16_t port) { return port == 0x21 ? mask_ : 0x00; }

void Pic::out8(uint16_t port, uint8_t v) {
    if (port == 0x21) {
        mask_ = v;
        return;
    }
    if (v == 0x20 || v == 0x60) {  // non-specific or specific EOI for IRQ0
        in_service_ = false;
        eois_++;
    }
}

}  // namespace testpc

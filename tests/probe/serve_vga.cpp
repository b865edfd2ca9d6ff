#include "pc/io.h"
#include "pc/mode13.h"
#include "tests/probe/probe_ops_text.h"
#include "tests/probe/serve.h"
#include "vga/draw_text13.h"
#include "vga/unchained_text.h"

static const uint16_t SequencerIndex = 0x3C4;
static const uint16_t CrtcIndex = 0x3D4;

static int16_t Signed16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
static uint8_t Byte(uint32_t v) { return static_cast<uint8_t>(v); }

bool ServeVga(ProbeBlock& r) {
  const uint32_t* a = r.arg;
  switch (r.op) {
    case OpDrawText13: DrawText13(Signed16(a[0]), Signed16(a[1]), r.text, Byte(a[2]), Byte(a[3])); break;
    case OpDrawTextUnchained:
      DrawTextUnchained(Signed16(a[0]), Signed16(a[1]), r.text, Byte(a[2]), Byte(a[3]));
      break;
    case OpEnterUnchained:
      EnterMode13();
      outw(0x0604, SequencerIndex);  // chain-4 and odd/even off
      outw(0x0014, CrtcIndex);       // underline location: doubleword mode off
      outw(0xE317, CrtcIndex);       // mode control: byte mode
      break;
    case OpSetMapMask: outw(static_cast<uint16_t>((a[0] & 0x0F) << 8 | 0x02), SequencerIndex); break;
    default: return false;
  }
  return true;
}

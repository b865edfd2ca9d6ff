// A request loop over the library operations, driven by host tests in the test PC.
#include "pc/dac_palette.h"
#include "pc/key_poll.h"
#include "pc/mode13.h"
#include "pc/rom_font.h"
#include "pc/speaker.h"
#include "pc/vectors.h"
#include "rt/exit.h"
#include "tests/probe/probe_ops.h"

ProbeBlock ProbeRequest;

static void Serve(ProbeBlock& r) {
  const uint32_t* a = r.arg;
  switch (r.op) {
    case OpExit: ExitProgram(static_cast<uint8_t>(a[0]));
    case OpEnterMode13: EnterMode13(); break;
    case OpLeaveToText: LeaveToText(); break;
    case OpWaitVerticalRetrace: WaitVerticalRetrace(); break;
    case OpClearMode13: ClearMode13(static_cast<uint8_t>(a[0])); break;
    case OpSetDacEntry:
      SetDacEntry(static_cast<uint8_t>(a[0]), static_cast<uint8_t>(a[1]),
                  static_cast<uint8_t>(a[2]), static_cast<uint8_t>(a[3]));
      break;
    case OpFindBrightestEntry: r.result[0] = FindBrightestEntry(); break;
    case OpFindDarkestEntry: r.result[0] = FindDarkestEntry(); break;
    case OpKeyWaiting: r.result[0] = KeyWaiting(); break;
    case OpFlushKeys: FlushKeys(); break;
    case OpSpeakerTone: SpeakerTone(static_cast<uint16_t>(a[0])); break;
    case OpSpeakerOff: SpeakerOff(); break;
    case OpReadVector: {
      FarPtr v;
      ReadVector(static_cast<uint8_t>(a[0]), v);
      r.result[0] = v.offset;
      r.result[1] = v.segment;
      break;
    }
    case OpWriteVector:
      WriteVector(static_cast<uint8_t>(a[0]),
                  FarPtr{static_cast<uint16_t>(a[1]), static_cast<uint16_t>(a[2])});
      break;
    default: ExitProgram(0xFF);
  }
}

extern "C" int ProgramMain() {
  RomFontStartup();
  Mode13Startup();
  for (;;) {
    asm volatile("int %0" : : "i"(ProbeHostCallVector) : "memory");
    Serve(ProbeRequest);
  }
}

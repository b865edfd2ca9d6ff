// A request loop over the library operations, driven by host tests in the test PC.
#include "console/text_console.h"
#include "pc/mode13.h"
#include "pc/rom_font.h"
#include "rt/exit.h"
#include "tests/probe/serve.h"

ProbeBlock ProbeRequest;

static bool Serve(ProbeBlock& r) {
  switch (ProbeArea(r.op)) {
    case 0x00: ExitProgram(static_cast<uint8_t>(r.arg[0]));
    case 0x01: return ServePc(r);
    case 0x02: return ServeVga(r);
    case 0x03: return ServeConsole(r);
    case 0x04: return ServeVesa2(r);
    case 0x05: return ServeMeter(r);
    default: return false;
  }
}

extern "C" int ProgramMain() {
  RomFontStartup();
  Mode13Startup();
  TextConsoleStartup();
  for (;;) {
    asm volatile("int %0" : : "i"(ProbeHostCallVector) : "memory");
    // An unknown code ends the probe, so a host test cannot mistake it for done.
    if (!Serve(ProbeRequest)) ExitProgram(0xFF);
  }
}

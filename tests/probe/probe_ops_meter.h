// Probe operation codes of the frame-rate meter (area 05h). The meter's state
// is read by the host straight from memory, by symbol.
#pragma once
#include <stdint.h>

#include "tests/probe/probe_ops.h"

enum ProbeMeterOp : uint16_t {
    OpMeterStart = ProbeAreaBase(AreaMeter),  // arg0: x, arg1: y (low 16 bits), arg2: always
    OpMeterFrame,
    OpMeterStop,
    OpMeterFrames,  // arg0: n; MeterFrame n times
    // arg0: n; spins until the BIOS tick count has advanced by n, calling
    // MeterFrame all the while when arg1 is set; result0: MeterFrame calls
    OpWaitTicks,
    OpSetMode13Surface,  // arg0: offset, arg1: segment
    // Mode13Surface := the probe's 8-row off-screen buffer (SurfaceBuffer);
    // result0: its offset, result1: its segment
    OpUseSurfaceBuffer,
    // Vector 1Ch := SlowTickHandler, a handler that ends the interrupt itself,
    // re-enables interrupts and waits for the next tick inside, unless it is
    // already waiting; its counters (ChainedEntries, NestedEntries) are zeroed.
    OpInstallSlowHandler,
    // arg0: n; waits n ticks on a foreign data and stack segment with patterns
    // in the registers (see ForeignSpin); result0: what the ticks changed, 0
    // when nothing, result1: the segment used
    OpForeignSpin,
};

// Rows of SurfaceBuffer, 320 bytes each: text drawn at (x, 0) lands inside.
const uint16_t SurfaceBufferRows = 8;

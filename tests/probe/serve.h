// One request server per library area; each returns false for a code it lacks.
#pragma once
#include "tests/probe/probe_ops.h"
#include "tests/probe/probe_ops_meter.h"
#include "tests/probe/probe_ops_text.h"
#include "tests/probe/probe_ops_vesa2.h"

bool ServePc(ProbeBlock& r);
bool ServeVga(ProbeBlock& r);
bool ServeConsole(ProbeBlock& r);
bool ServeVesa2(ProbeBlock& r);
bool ServeMeter(ProbeBlock& r);

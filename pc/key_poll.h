/// \file
/// Keyboard polling through the BIOS; no keyboard interrupt is hooked.
#pragma once

/// True while a keystroke waits in the BIOS buffer; it is left there.
bool KeyWaiting();
/// Empties the BIOS keyboard buffer.
void FlushKeys();

/// \file
/// Ends the program through DOS with an exit code.
#pragma once
#include <stdint.h>

/// What ExitProgram undoes before the program ends: a module that changes
/// the machine for as long as it runs (the meter's tick vector) sets its
/// undo here, and clears it once undone, so that a fatal report cannot leave
/// an interrupt vector pointing into an ended program. One at a time; nil
/// when there is nothing to undo.
extern void (*ExitUndo)();

/// Runs ExitUndo (once), then INT 21h AH=4Ch; nothing else is undone (no
/// mode set).
[[noreturn]] void ExitProgram(uint8_t code);

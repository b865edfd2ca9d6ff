/// \file
/// Ends the program through DOS with an exit code.
#pragma once
#include <stdint.h>

/// INT 21h AH=4Ch: nothing is undone (no vector given back, no mode set).
[[noreturn]] void ExitProgram(uint8_t code);

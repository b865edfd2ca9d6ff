// Ends the program through DOS with an exit code.
#pragma once
#include <stdint.h>

[[noreturn]] void ExitProgram(uint8_t code);

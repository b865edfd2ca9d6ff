// The tests/harness checks hold this reader to the screen's facts.
#include "vga/glyph_layout.h"

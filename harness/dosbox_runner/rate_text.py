"""The meter's rate text read off a mode 13h screen dump with the BIOS font.

Where the text is, what it may hold and how a report counts its frames are
in harness/stars_screen.json (FACTS here): CELLS cells of 8x8 pixels from
(X, Y), each a glyph of the 8x8 font in the palette's brightest entry on
its darkest, as the meter picks them.
"""

import json
import os
import re

from . import palette

with open(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "stars_screen.json")) as _f:
    FACTS = json.load(_f)
_TEXT = FACTS["rate_text"]
CELLS = _TEXT["cells"]
CELL_WIDTH, CELL_HEIGHT = _TEXT["cell_width"], _TEXT["cell_height"]
X, Y = _TEXT["column"] * CELL_WIDTH, _TEXT["row"] * CELL_HEIGHT
PLACEHOLDER = _TEXT["placeholder"]
NUMBER_CELLS = _TEXT["number_cells"]
SUFFIX = _TEXT["suffix"]
# A report: the rate right-aligned, with two decimals or whole, the suffix.
REPORT = re.compile(r"^ *[0-9]+(\.[0-9]{2})?%s$" % re.escape(SUFFIX))
# The characters a rate text may hold, and those of the placeholder.
CANDIDATES = "".join(dict.fromkeys(_TEXT["characters"] + PLACEHOLDER))


def colours(dump):
    """(foreground, background): the entries the meter draws with."""
    return palette.extreme_entry(dump.dac, True), palette.extreme_entry(dump.dac, False)


def read(dump, font):
    """(text, faults): the rate text of a mode 13h screen, in the colours
    the meter picks from its DAC."""
    if dump.mode != 0x13:
        return None, ["video mode %02Xh, not 13h" % dump.mode]
    return read_cells(dump, font, *colours(dump))


def read_cells(dump, font, fg, bg):
    """(text, faults): the text of the cells, a cell that is no rate
    character shown as a shaded block, and what was found wrong."""
    glyphs = {}
    for c in CANDIDATES:
        glyphs.setdefault(font[ord(c) * 8:ord(c) * 8 + 8], c)
    if len(glyphs) != len(CANDIDATES):
        return None, ["font: two of %r share a glyph" % CANDIDATES]
    text, faults = "", []
    for cell in range(CELLS):
        rows = []
        for r in range(CELL_HEIGHT):
            bits = 0
            for p in range(CELL_WIDTH):
                x, y = X + cell * CELL_WIDTH + p, Y + r
                v = dump.pixel(x, y)
                if v not in (fg, bg):
                    faults.append("pixel (%d, %d) is %02Xh, neither fg %02Xh nor bg %02Xh"
                                  % (x, y, v, fg, bg))
                bits |= (v == fg) << (7 - p)
            rows.append(bits)
        c = glyphs.get(bytes(rows))
        if c is None:
            faults.append("cell %d: rows %s are no rate character" % (cell, bytes(rows).hex()))
            c = "\u2592"
        text += c
    return text, faults

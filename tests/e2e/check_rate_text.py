#!/usr/bin/env python3
"""Reads the rate text that STARS.COM shows in the top-left corner of a dump.

    check_rate_text.py DIR FONT.BIN

DIR must hold SCREEN.DMP alone, copied in a timer tick in mode 13h. The 14
cells of rows 0-7, columns 0-111, must each be a glyph of FONT.BIN (the
BIOS 8x8 font) drawn in the palette's brightest entry on its darkest, as the
meter picks them from the dumped DAC, and read a ten-character number (one
'.' and two decimals, or a whole number) and " fps". Prints the text seen.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
import dumpfile  # noqa: E402

CELLS = 14
# The characters a rate text may hold, and '?' to tell the placeholder.
CANDIDATES = " 0123456789.fps?"
RATE = re.compile(r"^ *([0-9]+\.[0-9]{2}|[0-9]+) fps$")


def extreme_entry(dac, brightest):
    """The palette scan of the meter: entry 0 first, then 255 down to 1;
    an equal sum replaces the best, so the lowest index but 0 wins ties."""
    best, best_sum = 0, 0 if brightest else 255
    for k in range(256, 0, -1):
        index = k % 256
        r, g, b = dac[index * 3:index * 3 + 3]
        s = (r + g + b) & 0xFF
        if (s >= best_sum) if brightest else (s <= best_sum):
            best, best_sum = index, s
    return best


def read_cells(dump, font, fg, bg):
    """The text of the cells, or the faults found on the way."""
    glyphs = {}
    for c in CANDIDATES:
        glyphs.setdefault(font[ord(c) * 8:ord(c) * 8 + 8], c)
    if len(glyphs) != len(CANDIDATES):
        return None, ["font: two of %r share a glyph" % CANDIDATES]
    text, faults = "", []
    for cell in range(CELLS):
        rows = []
        for r in range(8):
            bits = 0
            for p in range(8):
                v = dump.pixel(cell * 8 + p, r)
                if v not in (fg, bg):
                    faults.append("pixel (%d, %d) is %02Xh, neither fg %02Xh nor bg %02Xh"
                                  % (cell * 8 + p, r, v, fg, bg))
                bits |= (v == fg) << (7 - p)
            rows.append(bits)
        c = glyphs.get(bytes(rows))
        if c is None:
            faults.append("cell %d: rows %s are no rate character"
                          % (cell, bytes(rows).hex()))
            c = "\u2592"
        text += c
    return text, faults


def main(directory, font_path):
    try:
        dump = dumpfile.read_only(directory, "SCREEN.DMP")
        with open(font_path, "rb") as f:
            font = f.read()
    except (OSError, dumpfile.DumpError) as e:
        return ["%s" % e]
    if len(font) != 2048:
        return ["%s: %d bytes, not 2048" % (font_path, len(font))]
    faults = []
    if dump.kind != "T" or dump.mode != 0x13:
        faults.append("%s: not a mode 13h screen copied in a tick" % dump.describe())
    fg = extreme_entry(dump.dac, True)
    bg = extreme_entry(dump.dac, False)
    if fg == bg:
        faults.append("brightest and darkest entry are both %02Xh" % fg)
    text, cell_faults = read_cells(dump, font, fg, bg)
    faults += cell_faults[:8]
    if len(cell_faults) > 8:
        faults.append("%d faults in the cells in all" % len(cell_faults))
    if text is not None:
        print("rate text seen (%s, fg %02Xh, bg %02Xh): %r"
              % (dump.describe(), fg, bg, text))
        if not RATE.match(text):
            faults.append("%r is not a ten-character rate and \" fps\"" % text)
    return faults


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    dumpfile.exit_with(main(*sys.argv[1:]), "check_rate_text")

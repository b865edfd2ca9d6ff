#!/usr/bin/env python3
"""Reads a benchmark figure off a DOSBox screen dump (DUMP.COM's format).

    dosbox_screen.py rate FILE.DMP FONT       the 14-cell rate text at the
                                              top-left of the mode 13h screen
    dosbox_screen.py frames FILE.DMP          REFLOOP's frame counts from
                                              the text screen

rate: the 14 cells must hold exactly two colours between them, and each must
match a glyph of FONT (FONT8.BIN as FONT8.COM wrote it in the same DOSBox,
or a .inc table like the test PC's ROM font) with the DAC-brighter colour as ink; prints the text, exits 1 when a cell is no glyph.
frames: prints the numbers after "REFLOOP frames:", exits 1 without them.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "dosbox"))
import dumpfile  # noqa: E402


def load_font(path):
    if path.lower().endswith(".bin"):   # FONT8.COM's file: codes 00h-7Fh
        data = open(path, "rb").read()
        if len(data) != 128 * 8:
            raise SystemExit("%s: %d bytes, not 1024" % (path, len(data)))
        return [tuple(data[8 * c:8 * c + 8]) for c in range(128)]
    values = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{2})",
                                              open(path).read())]
    if len(values) != 256 * 8:
        raise SystemExit("%s: %d font bytes, not 2048" % (path, len(values)))
    return [tuple(values[8 * c:8 * c + 8]) for c in range(256)]


def read_cell(dump, x0, y0, ink):
    return tuple(sum(0x80 >> x for x in range(8) if dump.pixel(x0 + x, y0 + y) == ink)
                 for y in range(8))


def rate(path, font_path):
    dump = dumpfile.read(path)
    if dump.mode != 0x13:
        print("%s: video mode %02Xh, not 13h" % (path, dump.mode), file=sys.stderr)
        return 1
    font = load_font(font_path)
    glyphs = {}
    for code in range(len(font)):
        glyphs.setdefault(font[code], code)
    for code in range(0x20, 0x7F):   # printable ASCII wins a shared glyph
        glyphs[font[code]] = code
    colours = {dump.pixel(x, y) for y in range(8) for x in range(8 * 14)}
    if len(colours) != 2:
        print("%s: %d colours in the text cells, not 2" % (path, len(colours)),
              file=sys.stderr)
        return 1
    ink = max(colours, key=lambda c: sum(dump.dac_entry(c)))
    text = ""
    for cell in range(14):
        code = glyphs.get(read_cell(dump, 8 * cell, 0, ink))
        if code is None:
            print("%s: cell %d is no glyph" % (path, cell), file=sys.stderr)
            return 1
        text += chr(code)
    print(text)
    return 0


def frames(path):
    dump = dumpfile.read(path)
    screen = " ".join(dump.row_text(r) for r in range(25))
    m = re.search(r"REFLOOP frames:((?: \d+)+)", screen)
    if not m:
        print("%s: no frame counts on the screen" % path, file=sys.stderr)
        return 1
    print(m.group(1).strip())
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "rate":
        return rate(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "frames":
        return frames(argv[2])
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))

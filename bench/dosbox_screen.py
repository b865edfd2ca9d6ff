#!/usr/bin/env python3
"""Reads a benchmark figure off a DOSBox screen dump (DUMP.COM's format).

    dosbox_screen.py rate FILE.DMP FONT       the 14-cell rate text at the
                                              top-left of the mode 13h screen
    dosbox_screen.py frames FILE.DMP          REFLOOP's frame counts from
                                              the text screen

rate: each of the 14 cells must be a glyph of FONT (FONT.BIN as FONTDUMP.COM
wrote it in the same DOSBox) in the brightest DAC entry on the darkest, as the
meter picks them; prints the text, exits 1 when a cell is no such glyph.
frames: prints the numbers after "REFLOOP frames:", exits 1 without them.
"""

import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "dosbox"))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import check_rate_text  # noqa: E402
import dumpfile  # noqa: E402


def rate(path, font_path):
    dump = dumpfile.read(path)
    if dump.mode != 0x13:
        print("%s: video mode %02Xh, not 13h" % (path, dump.mode), file=sys.stderr)
        return 1
    with open(font_path, "rb") as f:
        font = f.read()
    fg = check_rate_text.extreme_entry(dump.dac, True)
    bg = check_rate_text.extreme_entry(dump.dac, False)
    text, faults = check_rate_text.read_cells(dump, font, fg, bg)
    if faults:
        for fault in faults[:4]:
            print("%s: %s" % (path, fault), file=sys.stderr)
        return 1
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

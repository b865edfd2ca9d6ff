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

import re
import sys

from dosbox_runner import dump, rate_text


def rate(path, font_path):
    with open(font_path, "rb") as f:
        font = f.read()
    text, faults = rate_text.read(dump.read(path), font)
    if faults:
        for fault in faults[:4]:
            print("%s: %s" % (path, fault), file=sys.stderr)
        return 1
    print(text)
    return 0


def frames(path):
    final = dump.read(path)
    screen = " ".join(final.row_text(r) for r in range(25))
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

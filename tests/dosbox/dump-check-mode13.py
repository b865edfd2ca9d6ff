#!/usr/bin/env python3
"""Checks the mode 13h screen DUMP13 shows while it waits for its key.

    dump-check-mode13.py DIR ASKED

DIR must hold SCREEN.DMP alone, copied in tick ASKED: pixel (x, y) is
(x + 7y) mod 256, DAC entry C8h is (3Fh, 00h, 21h), 41h is (11h, 22h, 33h)
and the first 16 entries are those the BIOS loads with mode 13h.
"""

import sys

import dumpfile

DAC = {
    0xC8: (0x3F, 0x00, 0x21),
    0x41: (0x11, 0x22, 0x33),
}
BIOS_16 = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0x2A), (0x00, 0x2A, 0x00),
    (0x00, 0x2A, 0x2A), (0x2A, 0x00, 0x00), (0x2A, 0x00, 0x2A),
    (0x2A, 0x15, 0x00), (0x2A, 0x2A, 0x2A), (0x15, 0x15, 0x15),
    (0x15, 0x15, 0x3F), (0x15, 0x3F, 0x15), (0x15, 0x3F, 0x3F),
    (0x3F, 0x15, 0x15), (0x3F, 0x15, 0x3F), (0x3F, 0x3F, 0x15),
    (0x3F, 0x3F, 0x3F),
]


def main(directory, asked):
    asked = int(asked)
    try:
        dump = dumpfile.read_only(directory, "SCREEN.DMP")
    except (OSError, dumpfile.DumpError) as e:
        return ["%s: %s" % (directory, e)]
    faults = []
    if dump.kind != "T" or dump.tick != asked or dump.asked != asked:
        faults.append("%s, not in tick %d" % (dump.describe(), asked))
    if dump.mode != 0x13:
        faults.append("video mode %02Xh, not 13h" % dump.mode)
    wrong = [(x, y) for y in range(200) for x in range(320)
             if dump.pixel(x, y) != (x + 7 * y) & 0xFF]
    for x, y in wrong[:5]:
        faults.append("pixel (%d, %d) is %02Xh, not %02Xh"
                      % (x, y, dump.pixel(x, y), (x + 7 * y) & 0xFF))
    if len(wrong) > 5:
        faults.append("%d pixels wrong in all" % len(wrong))
    want = dict(enumerate(BIOS_16))
    want.update(DAC)
    for index, rgb in sorted(want.items()):
        if dump.dac_entry(index) != rgb:
            faults.append("DAC entry %02Xh is %s, not %s" % (
                index, dump.dac_entry(index), rgb))
    if not faults:
        print("SCREEN.DMP: %s; all 64000 pixels and %d DAC entries as set"
              % (dump.describe(), len(want)))
    return faults


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    dumpfile.exit_with(main(*sys.argv[1:]), "dump-check-mode13")

"""Check: the mode 13h screen DUMP13 shows while it waits for its key.

    check(run, ASKED)

C: must hold SCREEN.DMP alone, copied in tick ASKED: pixel (x, y) is
(x + 7y) mod 256, DAC entry C8h is (3Fh, 00h, 21h), 41h is (11h, 22h, 33h)
and the first 16 entries are those the BIOS loads with mode 13h.
"""

from dosbox_runner import dump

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


def check(run, asked):
    asked = int(asked)
    screen = dump.read_only(run.c, "SCREEN.DMP")
    faults = []
    if screen.kind != "T" or screen.tick != asked or screen.asked != asked:
        faults.append("%s, not in tick %d" % (screen.describe(), asked))
    if screen.mode != 0x13:
        faults.append("video mode %02Xh, not 13h" % screen.mode)
    wrong = [(x, y) for y in range(200) for x in range(320)
             if screen.pixel(x, y) != (x + 7 * y) & 0xFF]
    for x, y in wrong[:5]:
        faults.append("pixel (%d, %d) is %02Xh, not %02Xh"
                      % (x, y, screen.pixel(x, y), (x + 7 * y) & 0xFF))
    if len(wrong) > 5:
        faults.append("%d pixels wrong in all" % len(wrong))
    want = dict(enumerate(BIOS_16))
    want.update(DAC)
    for index, rgb in sorted(want.items()):
        if screen.dac_entry(index) != rgb:
            faults.append("DAC entry %02Xh is %s, not %s" % (
                index, screen.dac_entry(index), rgb))
    if not faults:
        print("SCREEN.DMP: %s; all 64000 pixels and %d DAC entries as set"
              % (screen.describe(), len(want)))
    return faults

"""Check: FONT.BIN, the BIOS 8x8 font that FONTDUMP.COM saved on C:.

    check(run)

It must have 2048 bytes, the glyph of the blank must be empty and that of
the full block (DBh) solid, so that an address that points elsewhere is
caught (faults(), which the firmware's font runs apply too). The runs after
it read the font where it stays, in the work folder.
"""

import os


def faults(font):
    """What shows that `font` is not a BIOS 8x8 font; nothing if it is one."""
    if len(font) != 2048:
        return ["%d bytes, not 2048" % len(font)]
    blank, block = font[0x20 * 8:0x21 * 8], font[0xDB * 8:0xDC * 8]
    if blank != bytes(8) or block != b"\xff" * 8:
        return ["not a font: glyph 20h %s, glyph DBh %s" % (blank.hex(), block.hex())]
    return []


def check(run):
    path = os.path.join(run.c, "FONT.BIN")
    with open(path, "rb") as f:
        found = faults(f.read())
    if found:
        return ["FONT.BIN: %s" % f for f in found]
    print("the 8x8 font in %s" % path)
    return []

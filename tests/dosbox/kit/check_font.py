"""Check: FONT.BIN, the BIOS 8x8 font that FONTDUMP.COM saved on C:.

    check(run)

It must have 2048 bytes, the glyph of the blank must be empty and that of
the full block (DBh) solid, so that an address that points elsewhere is
caught. The runs after it read the font where it stays, in the work folder.
"""

import os


def check(run):
    path = os.path.join(run.c, "FONT.BIN")
    with open(path, "rb") as f:
        font = f.read()
    if len(font) != 2048:
        return ["FONT.BIN has %d bytes, not 2048" % len(font)]
    blank, block = font[0x20 * 8:0x21 * 8], font[0xDB * 8:0xDC * 8]
    if blank != bytes(8) or block != b"\xff" * 8:
        return ["not a font: glyph 20h %s, glyph DBh %s" % (blank.hex(), block.hex())]
    print("the 8x8 font in %s" % path)
    return []

"""The meter's rate text read off a mode 13h screen dump with the BIOS font.

The 14 cells of rows 0-7, columns 0-111, each a glyph of the 8x8 font in
the palette's brightest entry on its darkest, as the meter picks them.
"""

from . import palette

CELLS = 14
# The characters a rate text may hold, and '?' to tell the placeholder.
CANDIDATES = " 0123456789.fps?"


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
            faults.append("cell %d: rows %s are no rate character" % (cell, bytes(rows).hex()))
            c = "\u2592"
        text += c
    return text, faults

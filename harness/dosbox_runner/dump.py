"""The SCREEN.DMP / FINAL.DMP files that DUMP.COM writes.

    python3 -m dosbox_runner.dump FILE [--png OUT.png] [--no-attributes]

prints the header, the 80x25 text screen as 25 lines of characters (code
page 437 shown as UTF-8) and, unless told not to, its attributes as 25 lines
of 80 two-digit hex numbers; --png renders the mode 13h block with the DAC.
Checks use read() or read_only() and the Dump methods.
"""

import argparse
import os
import struct
import sys

from . import palette, png

MAGIC = b"SDMP"
VERSION = 1
HEADER = 16
VGA_BYTES = 64000
TEXT_BYTES = 4000
DAC_BYTES = 768
SIZE = HEADER + VGA_BYTES + TEXT_BYTES + DAC_BYTES
WIDTH, HEIGHT = 320, 200
COLUMNS, ROWS = 80, 25

# The screen glyphs of the control codes; the rest is Python's cp437 codec,
# whose table is the glyph table for 20h-7Eh and 80h-FFh.
_LOW_GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9"
               "\u2642\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6"
               "\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2"
               "\u25bc")
CP437 = [(_LOW_GLYPHS[b] if b < 0x20 else
          "\u2302" if b == 0x7F else
          bytes([b]).decode("cp437")) for b in range(256)]


class DumpError(Exception):
    pass


class Dump:
    """One screen copy: header fields and the three memory blocks."""

    def __init__(self, data):
        if len(data) != SIZE:
            raise DumpError("%d bytes, a dump has %d" % (len(data), SIZE))
        magic, version, kind, tick, asked, mode = struct.unpack_from(
            "<4sBcHHB", data)
        if magic != MAGIC:
            raise DumpError("no dump: magic %r" % magic)
        if version != VERSION:
            raise DumpError("layout version %d, not %d" % (version, VERSION))
        if kind not in (b"T", b"M", b"F"):
            raise DumpError("unknown kind %r" % kind)
        self.kind = kind.decode()     # 'T' in the tick, 'M' leaving mode 13h, 'F' after the end
        self.tick = tick              # ticks from the child's start
        self.asked = asked            # the tick asked for, 0 for none
        self.mode = mode              # BIOS video mode byte
        at = HEADER
        self.vga = data[at:at + VGA_BYTES]
        at += VGA_BYTES
        self.text = data[at:at + TEXT_BYTES]
        at += TEXT_BYTES
        self.dac = data[at:at + DAC_BYTES]

    def cell(self, row, col):
        """(character byte, attribute byte) of a text cell."""
        at = (row * COLUMNS + col) * 2
        return self.text[at], self.text[at + 1]

    def row_bytes(self, row):
        return bytes(self.text[row * 160:row * 160 + 160:2])

    def row_text(self, row):
        return "".join(CP437[b] for b in self.row_bytes(row))

    def row_attributes(self, row):
        return bytes(self.text[row * 160 + 1:row * 160 + 160:2])

    def pixel(self, x, y):
        return self.vga[y * WIDTH + x]

    def dac_entry(self, index):
        return tuple(self.dac[index * 3:index * 3 + 3])

    def describe(self):
        when = {"T": "in tick %d" % self.tick,
                "M": "leaving mode 13h, %d ticks after the start" % self.tick,
                "F": "after the end, %d ticks after the start" % self.tick}[self.kind]
        asked = ", tick %d asked" % self.asked if self.asked else ""
        return "copied %s%s, video mode %02Xh" % (when, asked, self.mode)

    def png(self):
        """The mode 13h block as an indexed-colour PNG with the DAC."""
        rows = [self.vga[y * WIDTH:(y + 1) * WIDTH] for y in range(HEIGHT)]
        return png.encode(WIDTH, HEIGHT, rows, palette.to_8bit(self.dac))


def read(path):
    with open(path, "rb") as f:
        return Dump(f.read())


def read_only(directory, name):
    """The dump `name` in `directory`, which must hold no other dump."""
    others = sorted(f for f in os.listdir(directory)
                    if f.upper().endswith(".DMP") and f != name)
    if others:
        raise DumpError("%s left besides %s" % (", ".join(others), name))
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        raise DumpError("no %s" % name)
    return read(path)


def printout(dump, attributes=True):
    """The header, the text screen and its attributes as text."""
    lines = [dump.describe(), "text:"]
    lines += [dump.row_text(row) for row in range(ROWS)]
    if attributes:
        lines.append("attributes:")
        lines += [dump.row_attributes(row).hex().upper() for row in range(ROWS)]
    return "".join(line + "\n" for line in lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--png", metavar="OUT")
    parser.add_argument("--no-attributes", action="store_true")
    args = parser.parse_args(argv)
    try:
        dump = read(args.file)
    except (OSError, DumpError) as e:
        print("dump: %s: %s" % (args.file, e), file=sys.stderr)
        return 1
    sys.stdout.write("%s: %s" % (args.file, printout(dump, not args.no_attributes)))
    if args.png:
        with open(args.png, "wb") as f:
            f.write(dump.png())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Check: the screen LIBSHOW.COM read back in DOSBox against the one the
layout rules give, pixel for pixel.

    check(run, FONT.BIN, KIND)

C: must hold SHOW.DMP; compare() judges such bytes from any emulator. KIND
is U, V8, V15, V16, V24 or V32. The expected video memory is computed here
from the texts the dump lists, the 8x8 font the BIOS returns and the colours
the renderer must use (white on black at the depth's full intensity, or the
palette's brightest entry on its darkest), followed by the meter's
placeholder at (0, 0); everything else must be zero, as the mode set left
it. Prints the firmware's mode list and the mode used; writes expected.png,
seen.png and, on a difference, diff.png in the work folder.
"""

import os
import struct

from dosbox_runner import palette, png, rate_text

HEADER = struct.Struct("<4sBcHHHHBBHHBBHHBBB3xIHH")
MODE = struct.Struct("<HHHHBBHHBB")
PLACEHOLDER = rate_text.PLACEHOLDER.encode("ascii")
PLANE = 65536
BANK = 65536


class Show:
    def __init__(self, data):
        (magic, version, kind, self.mode, self.width, self.height, self.line,
         self.bits, self.model, self.granularity, self.win_size, self.win_a,
         self.win_b, self.seg_a, self.seg_b, self.fg, self.bg,
         self.read_window, self.image_bytes, ntexts, nmodes) = HEADER.unpack_from(data)
        if magic != b"LSHW" or version != 1:
            raise ValueError("not a LIBSHOW dump (%r, version %d)" % (magic, version))
        self.kind = kind.decode()
        self.vbe_version = struct.unpack_from("<H", data, 40)[0]
        self.dac = data[64:64 + 768]
        at = 64 + 768
        self.modes = [MODE.unpack_from(data, at + 16 * i) for i in range(nmodes)]
        at += 16 * nmodes
        self.texts = []
        for _ in range(ntexts):
            x, y, n = struct.unpack_from("<hhB", data, at)
            self.texts.append((x, y, data[at + 5:at + 5 + n]))
            at += 5 + n
        self.image = data[at:]
        if len(self.image) != self.image_bytes:
            raise ValueError("image of %d bytes, header says %d"
                             % (len(self.image), self.image_bytes))


# --- the layout rules -----------------------------------------------------

def layout(x, y, text, width, height):
    """(row, characters) of every line of a text."""
    columns = width // 8
    if y < 0:
        if x < 0 and len(text) > columns:
            y = (height - 8 * (len(text) // columns)) // 2
        else:
            y = (height - 8) // 2
    lines = []
    rest = bytes(text)
    while rest:
        room = width - x if x >= 0 else width
        if 8 * len(rest) <= room:
            n = len(rest)
        else:
            b = columns if x < 0 else (width - x) // 8
            i = b
            while i > 1 and rest[i - 1] != 0x20:
                i -= 1
            n = i - 1 if i > 1 else b
        lines.append((y, rest[:n]))
        y += 8
        rest = rest[n + 1:] if len(rest) > n and rest[n] == 0x20 else rest[n:]
    return lines


# Bytes per pixel and the pixel bytes for a set and a clear font bit.
DIRECT = {
    "V15": (2, b"\xff\x7f", b"\0\0"),
    "V16": (2, b"\xff\xff", b"\0\0"),
    "V24": (3, b"\xff\xff\xff", b"\0\0\0"),
    "V32": (4, b"\xff\xff\xff\x00", b"\0\0\0\0"),
}


def banked_left(kind, x, n, width):
    """Byte offset of a line's first pixel within its scan line."""
    bpp = 1 if kind == "V8" else DIRECT[kind][0]
    if x >= 0:
        return bpp * x
    free = (width - 8 * n) & 0xFFFF
    if kind == "V8":
        return free // 2
    if kind in ("V15", "V16"):
        return free & 0xFFFE
    if kind == "V24":
        return ((3 * free) & 0xFFFF) // 2
    return 4 * (free // 2)


def unchained_left(x, n):
    """Pixel column of a line's first pixel on unchained VGA: a centred line
    starts on a multiple of 8 plus (x and 7), x in two's complement."""
    return x if x >= 0 else ((160 - 4 * n) & ~7) + (x & 7)


def expected(show, kind, font):
    """The expected image bytes, and each drawn cell's byte offsets by row."""
    if kind == "U":
        width, height, line, bpp = 320, 200, 80, 1
        memory = bytearray(4 * PLANE)
    else:
        width, height, line = show.width, show.height, show.line
        bpp = 1 if kind == "V8" else DIRECT[kind][0]
        memory = bytearray(show.line * show.height)
    if kind in ("U", "V8"):
        fg = bytes([palette.extreme_entry(show.dac, True)])
        bg = bytes([palette.extreme_entry(show.dac, False)])
    else:
        fg, bg = DIRECT[kind][1], DIRECT[kind][2]
    cells = []
    for x, y, text in show.texts + [(0, 0, PLACEHOLDER)]:
        for row, chars in layout(x, y, text, width, height):
            n = len(chars)
            for k, c in enumerate(chars):
                glyph = font[8 * c:8 * c + 8]
                cell = []
                for r in range(8):
                    offsets = []
                    for p in range(8):
                        colour = fg if glyph[r] & (0x80 >> p) else bg
                        if kind == "U":
                            index = (row + r) * 320 + unchained_left(x, n) + 8 * k + p
                            at = (index % 4) * PLANE + (index // 4) % PLANE
                        else:
                            at = ((row + r) * line + banked_left(kind, x, n, width)
                                  + 8 * bpp * k + bpp * p)
                        memory[at:at + len(colour)] = colour
                        offsets.append(at)
                    cell.append(offsets)
                cells.append(cell)
    return memory, cells, (fg, bg)


# --- reporting --------------------------------------------------------------

def picture(show, kind, memory):
    """Rows of RGB bytes of the visible screen."""
    dac8 = palette.to_8bit(show.dac)
    rows = []
    if kind == "U":
        for y in range(200):
            rows.append(b"".join(dac8[3 * memory[(i % 4) * PLANE + i // 4]:][:3]
                                 for i in range(y * 320, y * 320 + 320)))
        return 320, 200, rows
    bpp = 1 if kind == "V8" else DIRECT[kind][0]
    for y in range(show.height):
        row = bytearray()
        for x in range(show.width):
            at = y * show.line + bpp * x
            v = int.from_bytes(memory[at:at + bpp], "little")
            if kind == "V8":
                row += dac8[3 * v:3 * v + 3]
            elif kind == "V15":
                row += bytes(((v >> 10 & 31) * 255 // 31, (v >> 5 & 31) * 255 // 31,
                              (v & 31) * 255 // 31))
            elif kind == "V16":
                row += bytes(((v >> 11 & 31) * 255 // 31, (v >> 5 & 63) * 255 // 63,
                              (v & 31) * 255 // 31))
            else:
                row += bytes((v >> 16 & 255, v >> 8 & 255, v & 255))
        rows.append(bytes(row))
    return show.width, show.height, rows


def where(show, kind, at):
    if kind == "U":
        plane, offset = divmod(at, PLANE)
        index = 4 * offset + plane
        return "plane %d offset %05Xh (x %d, y %d)" % (plane, offset, index % 320, index // 320)
    bpp = 1 if kind == "V8" else DIRECT[kind][0]
    y, rest = divmod(at, show.line)
    return "byte %06Xh, bank %d (x %d byte %d, y %d)" % (at, at // BANK, rest // bpp,
                                                         rest % bpp, y)


def mode_faults(show, kind):
    """Prints the firmware's mode list and the mode used; what is wrong with it."""
    print("VBE %X.%X, firmware mode list (%d modes):" % (
        show.vbe_version >> 8, show.vbe_version & 0xFF, len(show.modes)))
    for m in show.modes:
        print("  %04Xh %4dx%-4d %2d bpp  model %d  granularity %2d KiB  "
              "%4d bytes/line  attributes %04Xh  windows %02Xh %02Xh" % (
                  m[0], m[2], m[3], m[4], m[5], m[6], m[7], m[1], m[8], m[9]))
    faults = []
    if kind == "U":
        print("mode used: 13h unchained 320x200x8, 80 bytes a plane row")
        if show.kind != "U":
            faults.append("dump of kind %s, not unchained" % show.kind)
        return faults
    print("mode used: %04Xh %dx%dx%d, granularity %d KiB, window size %d KiB, "
          "%d bytes per scan line, window A %02Xh at %04Xh, B %02Xh at %04Xh, "
          "read back through window %s" % (
              show.mode, show.width, show.height, show.bits, show.granularity,
              show.win_size, show.line, show.win_a, show.seg_a, show.win_b,
              show.seg_b, "AB"[show.read_window]))
    depth = int(kind[1:])
    if show.kind != "V" or show.bits != depth:
        faults.append("dump of a %d-bit %s mode, not %s" % (show.bits, show.kind, kind))
    if show.image_bytes != show.line * show.height:
        faults.append("image of %d bytes, not %d lines of %d"
                      % (show.image_bytes, show.height, show.line))
    return faults


def write_pictures(show, kind, memory, differ, outdir):
    """seen.png and expected.png, and diff.png (in red) when they differ."""
    w, h, seen_rows = picture(show, kind, show.image)
    _, _, want_rows = picture(show, kind, memory)
    with open(os.path.join(outdir, "seen.png"), "wb") as f:
        f.write(png.encode(w, h, seen_rows))
    with open(os.path.join(outdir, "expected.png"), "wb") as f:
        f.write(png.encode(w, h, want_rows))
    diff_path = os.path.join(outdir, "diff.png")
    if not differ:
        if os.path.exists(diff_path):
            os.remove(diff_path)
        return
    diff = [b"".join(b"\xff\x00\x00" if s[i:i + 3] != e[i:i + 3] else b"\x30\x30\x30"
                     for i in range(0, len(s), 3))
            for s, e in zip(seen_rows, want_rows)]
    with open(diff_path, "wb") as f:
        f.write(png.encode(w, h, diff))


def compare(data, font, kind, outdir):
    """The faults of SHOW.DMP's bytes against the image expected of KIND
    drawn with FONT (2048 bytes); the pictures go to outdir."""
    try:
        show = Show(data)
    except ValueError as e:
        return ["SHOW.DMP: %s" % e]
    faults = mode_faults(show, kind)
    if faults:
        return faults

    memory, cells, (fg, bg) = expected(show, kind, font)
    print("texts: %d and the placeholder, %d cells; fg %s, bg %s" % (
        len(show.texts), len(cells), fg.hex(), bg.hex()))
    if kind in ("U", "V8") and (show.fg, show.bg) != (fg[0], bg[0]):
        faults.append("the program drew with %02Xh on %02Xh, the palette gives %02Xh on %02Xh"
                      % (show.fg, show.bg, fg[0], bg[0]))
    if kind != "U":
        split = sum(1 for cell in cells for offsets in cell
                    if offsets[0] // BANK != (offsets[-1] + len(fg) - 1) // BANK)
        if not split:
            faults.append("no glyph row of any cell crosses a 64 KiB bank boundary")
        else:
            print("glyph rows cut by a 64 KiB bank boundary: %d" % split)

    wrong = [i for i in range(len(memory)) if memory[i] != show.image[i]]
    if wrong:
        faults.append("%d of %d bytes differ" % (len(wrong), len(memory)))
        for at in wrong[:12]:
            faults.append("%s: seen %02Xh, expected %02Xh"
                          % (where(show, kind, at), show.image[at], memory[at]))
    else:
        print("all %d bytes of video memory as expected" % len(memory))
    write_pictures(show, kind, memory, bool(wrong), outdir)
    return faults


def check(run, font_path, kind):
    with open(font_path, "rb") as f:
        font = f.read()
    if len(font) != 2048:
        return ["%s: %d bytes, not 2048" % (font_path, len(font))]
    with open(os.path.join(run.c, "SHOW.DMP"), "rb") as f:
        return compare(f.read(), font, kind, run.work)

#!/usr/bin/env python3
"""Host tests of the runner's dump decoder on dumps made here, byte by byte."""

import io
import os
import struct
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

from PIL import Image

from dosbox_runner import dump


def make_dump(kind=b"T", tick=18, asked=18, mode=0x13, vga=None, text=None,
              dac=None, magic=b"SDMP", version=1):
    vga = vga if vga is not None else bytes(64000)
    text = text if text is not None else bytes(4000)
    dac = dac if dac is not None else bytes(768)
    return (struct.pack("<4sBcHHB5x", magic, version, kind, tick, asked, mode)
            + vga + text + dac)


def read_png(data):
    """(width, height, palette, rows) of an 8-bit indexed PNG."""
    picture = Image.open(io.BytesIO(data))
    assert picture.format == "PNG" and picture.mode == "P", (picture.format, picture.mode)
    width, height = picture.size
    pixels = picture.tobytes()
    return width, height, bytes(picture.getpalette()), [pixels[y * width:(y + 1) * width] for y in range(height)]


class HeaderTest(unittest.TestCase):
    def test_fields(self):
        d = dump.Dump(make_dump(kind=b"F", tick=0x1234, asked=0x0200,
                                mode=0x03))
        self.assertEqual((d.kind, d.tick, d.asked, d.mode),
                         ("F", 0x1234, 0x0200, 0x03))
        self.assertIn("after the end", d.describe())

    def test_rejects(self):
        cases = {
            "short": make_dump()[:-1],
            "long": make_dump() + b"\0",
            "magic": make_dump(magic=b"SDMQ"),
            "version": make_dump(version=2),
            "kind": make_dump(kind=b"X"),
        }
        for name, data in cases.items():
            with self.subTest(name), self.assertRaises(dump.DumpError):
                dump.Dump(data)


class BlockTest(unittest.TestCase):
    def test_blocks_are_where_the_layout_puts_them(self):
        vga = bytearray(64000)
        vga[0], vga[319], vga[320], vga[63999] = 1, 2, 3, 4
        text = bytearray(4000)
        text[0:2] = b"A\x07"
        text[3998:4000] = b"Z\x1f"
        dac = bytearray(768)
        dac[0:3] = b"\x01\x02\x03"
        dac[765:768] = b"\x3d\x3e\x3f"
        d = dump.Dump(make_dump(vga=bytes(vga), text=bytes(text),
                                dac=bytes(dac)))
        self.assertEqual([d.pixel(0, 0), d.pixel(319, 0), d.pixel(0, 1),
                          d.pixel(319, 199)], [1, 2, 3, 4])
        self.assertEqual(d.cell(0, 0), (0x41, 0x07))
        self.assertEqual(d.cell(24, 79), (0x5A, 0x1F))
        self.assertEqual(d.dac_entry(0), (1, 2, 3))
        self.assertEqual(d.dac_entry(255), (0x3D, 0x3E, 0x3F))


class TextTest(unittest.TestCase):
    # byte | what the screen shows
    GLYPHS = [
        (0x00, " "), (0x01, "\u263a"), (0x0D, "\u266a"), (0x1F, "\u25bc"),
        (0x20, " "), (0x41, "A"), (0x7E, "~"), (0x7F, "\u2302"),
        (0x82, "\u00e9"), (0x8A, "\u00e8"), (0xB0, "\u2591"),
        (0xC0, "\u2514"), (0xDB, "\u2588"), (0xE1, "\u00df"),
        (0xFF, "\u00a0"),
    ]

    def test_code_page_437(self):
        text = bytearray(b" \x07" * 2000)
        for i, (b, _) in enumerate(self.GLYPHS):
            text[(2 * 80 + i) * 2] = b
        d = dump.Dump(make_dump(text=bytes(text)))
        row = d.row_text(2)
        for i, (b, glyph) in enumerate(self.GLYPHS):
            with self.subTest("%02X" % b):
                self.assertEqual(row[i], glyph)
        self.assertEqual(len(row), 80)
        self.assertEqual(len(set(dump.CP437)), 255)  # 00h and 20h alike

    def test_printout_has_25_rows_of_characters_then_attributes(self):
        text = bytearray(4000)
        for i in range(2000):
            text[2 * i] = 0x30 + i // 80 % 10       # row digit
            text[2 * i + 1] = i // 80               # row number
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "FINAL.DMP")
            png = os.path.join(tmp, "out.png")
            with open(path, "wb") as f:
                f.write(make_dump(kind=b"F", mode=3, text=bytes(text)))
            out = io.StringIO()
            with redirect_stdout(out):
                self.assertEqual(dump.main([path, "--png", png]), 0)
            self.assertTrue(os.path.getsize(png) > 0)
        lines = out.getvalue().split("\n")
        self.assertEqual(lines[1], "text:")
        self.assertEqual(lines[2], "0" * 80)
        self.assertEqual(lines[26], "4" * 80)
        self.assertEqual(lines[27], "attributes:")
        self.assertEqual(lines[28], "00" * 80)
        self.assertEqual(lines[52], "18" * 80)
        self.assertEqual(lines[53], "")

    def test_bad_file_is_an_error(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "SCREEN.DMP")
            with open(path, "wb") as f:
                f.write(b"SDMP")
            err = io.StringIO()
            with redirect_stdout(io.StringIO()), redirect_stderr(err):
                self.assertEqual(dump.main([path]), 1)
            self.assertIn("bytes", err.getvalue())


class PngTest(unittest.TestCase):
    def test_pixels_and_palette(self):
        vga = bytes((x * 3 + y) & 0xFF for y in range(200) for x in range(320))
        dac = bytes([0x00, 0x15, 0x2A, 0x3F]) + bytes(
            (i * 5) & 0x3F for i in range(764))
        width, height, palette, rows = read_png(
            dump.Dump(make_dump(vga=vga, dac=dac)).png())
        self.assertEqual((width, height), (320, 200))
        self.assertEqual(b"".join(rows), vga)
        # 6-bit to 8-bit: black stays black, 3Fh is full, steps are even.
        self.assertEqual(len(palette), 768)
        self.assertEqual(palette[:4], bytes([0x00, 0x55, 0xAA, 0xFF]))
        for i, v in enumerate(dac):
            self.assertLessEqual(abs(palette[i] - v * 255 / 63), 2, i)


class ReadOnlyTest(unittest.TestCase):
    def test_one_dump_wanted(self):
        with tempfile.TemporaryDirectory() as tmp:
            with self.assertRaisesRegex(dump.DumpError, "no SCREEN.DMP"):
                dump.read_only(tmp, "SCREEN.DMP")
            for name in ("SCREEN.DMP", "FINAL.DMP"):
                with open(os.path.join(tmp, name), "wb") as f:
                    f.write(make_dump())
            with self.assertRaisesRegex(dump.DumpError, "FINAL.DMP left"):
                dump.read_only(tmp, "SCREEN.DMP")
            os.remove(os.path.join(tmp, "FINAL.DMP"))
            self.assertEqual(dump.read_only(tmp, "SCREEN.DMP").tick, 18)


if __name__ == "__main__":
    unittest.main()

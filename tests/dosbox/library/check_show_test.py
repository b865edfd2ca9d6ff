#!/usr/bin/env python3
"""The host side's own layout and placement rules on the cases the glyph
layout is known by, so that an expected image is not wrong in the same way
as the code it judges."""

import unittest

import check_show as cs
from dosbox_runner import palette

WORD35 = b"a" * 35


class Layout(unittest.TestCase):
    # x, y, text, W, H -> [(row, line length), ...]
    CASES = [
        ("one line at the origin", 0, 0, b"x" * 14, 320, 200, [(0, 14)]),
        ("default row", 0, -1, b"x" * 100, 320, 200, [(96, 40), (104, 40), (112, 20)]),
        ("centred long default row", -1, -1, b"x" * 100, 320, 200,
         [(92, 40), (100, 40), (108, 20)]),
        ("40 fit", 0, 0, b"x" * 40, 320, 200, [(0, 40)]),
        ("41 without a space", 0, 0, b"x" * 41, 320, 200, [(0, 40), (8, 1)]),
        ("word ending on the break column moves", 0, 0, WORD35 + b" abcd e", 320, 200,
         [(0, 35), (8, 6)]),
        ("50 spaces", 0, 0, b" " * 50, 320, 200, [(0, 39), (8, 10)]),
        ("at 304", 304, 0, b"ab cd", 320, 200, [(0, 2), (8, 2)]),
        ("800 wide, 255 centred", -1, -1, b"y" * 255, 800, 600,
         [(292, 100), (300, 100), (308, 55)]),
    ]

    def test_cases(self):
        for name, x, y, text, w, h, want in self.CASES:
            with self.subTest(name):
                got = [(row, len(chars)) for row, chars in cs.layout(x, y, text, w, h)]
                self.assertEqual(got, want)

    def test_break_space_dropped_others_kept(self):
        lines = cs.layout(0, 0, WORD35 + b" abcd e", 320, 200)
        self.assertEqual(lines[1][1], b"abcd e")


class Placement(unittest.TestCase):
    def test_centred_14_at_640_starts_in_column_264_at_every_depth(self):
        for kind, want in (("V8", 264), ("V15", 528), ("V16", 528), ("V24", 792),
                           ("V32", 1056)):
            with self.subTest(kind):
                self.assertEqual(cs.banked_left(kind, -1, 14, 640), want)

    def test_unchained_centres_on_a_multiple_of_8_plus_x_and_7(self):
        for x, n, want in ((-8, 14, 104), (-1, 14, 111), (-8, 13, 104), (5, 1, 5)):
            with self.subTest(x=x, n=n):
                self.assertEqual(cs.unchained_left(x, n), want)

    def test_x_10_at_24_bits_is_byte_30(self):
        self.assertEqual(cs.banked_left("V24", 10, 3, 640), 30)


class Palette(unittest.TestCase):
    def test_ties_go_to_the_lowest_index_but_0(self):
        dac = bytearray(768)
        self.assertEqual(palette.extreme_entry(dac, True), 1)
        self.assertEqual(palette.extreme_entry(dac, False), 1)
        dac[3 * 200:3 * 200 + 3] = dac[3 * 77:3 * 77 + 3] = b"\x3f\x3f\x3f"
        self.assertEqual(palette.extreme_entry(dac, True), 77)
        for i in range(1, 256):
            dac[3 * i] = 1
        self.assertEqual(palette.extreme_entry(dac, False), 0)


if __name__ == "__main__":
    unittest.main()

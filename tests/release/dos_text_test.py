#!/usr/bin/env python3
"""release/dos_text.py on small fixtures: what `check` accepts and refuses,
and what `make` writes or refuses (writing nothing then)."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release", "dos_text.py")

# (name, file bytes, the fault `check` prints, or None for a good file)
CHECK_CASES = [
    ("good", b"STARS 1.0.0\r\n\r\nErreur VESA lors de la recherche d'un mode vid\x82o :\r\n\xc0> x.\r\n", None),
    ("good, Ctrl-Z at the end", b"one line\r\n\x1a", None),
    ("79 columns", b"x" * 79 + b"\r\n", None),
    ("bare LF", b"one\r\ntwo\nthree\r\n", "line 2: bare LF"),
    ("bare CR", b"one\rtwo\r\n", "line 1: bare CR"),
    ("no CRLF at the end", b"one\r\ntwo", "the last line has no CRLF"),
    ("80 columns", b"x" * 80 + b"\r\n", "line 1: 80 columns"),
    ("81 columns", b"ok\r\n" + b"x" * 81 + b"\r\n", "line 2: 81 columns"),
    ("UTF-8 e acute", b"Erreur VESA lors de la recherche d'un mode vid\xc3\xa9o :\r\n", "line 1: UTF-8 sequence C3 A9"),
    ("UTF-8 box corner", b"\xe2\x94\x94> x.\r\n", "line 1: UTF-8 sequence E2 94 94"),
    ("tab", b"a\tb\r\n", "line 1: control character 09h"),
    ("Ctrl-Z inside", b"a\x1ab\r\n", "line 1: control character 1Ah"),
]

# (name, UTF-8 source, the bytes `make` writes, or the fault it prints)
MAKE_CASES = [
    ("LF to CRLF, e acute to 82h, box corner to C0h", "vidéo\n\n└> x.\n", b"vid\x82o\r\n\r\n\xc0> x.\r\n"),
    ("a last line without LF", "a\nb", b"a\r\nb\r\n"),
    ("79 columns", "é" * 79 + "\n", b"\x82" * 79 + b"\r\n"),
    ("80 columns", "é" * 80 + "\n", "line 1: 80 columns"),
    ("not in code page 437", "ok\na \u2014 b\n", "line 2: '\u2014' (U+2014) is not in code page 437"),
    ("tab", "a\tb\n", "line 1: control character 09h"),
]


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


class DosText(unittest.TestCase):
    def test_check(self):
        with tempfile.TemporaryDirectory() as work:
            for name, data, fault in CHECK_CASES:
                with self.subTest(name):
                    path = os.path.join(work, "T.TXT")
                    with open(path, "wb") as f:
                        f.write(data)
                    got = run("check", path)
                    if fault is None:
                        self.assertEqual((got.returncode, got.stderr), (0, ""))
                    else:
                        self.assertEqual(got.returncode, 1)
                        self.assertIn(fault, got.stderr)

    def test_make(self):
        with tempfile.TemporaryDirectory() as work:
            for name, text, want in MAKE_CASES:
                with self.subTest(name):
                    source, out = os.path.join(work, "in.txt"), os.path.join(work, "OUT.TXT")
                    with open(source, "w", encoding="utf-8") as f:
                        f.write(text)
                    if os.path.exists(out):
                        os.remove(out)
                    got = run("make", source, out)
                    if isinstance(want, bytes):
                        self.assertEqual((got.returncode, got.stderr), (0, ""))
                        with open(out, "rb") as f:
                            self.assertEqual(f.read(), want)
                    else:
                        self.assertEqual(got.returncode, 1)
                        self.assertIn(want, got.stderr)
                        self.assertFalse(os.path.exists(out), "a refused text was written")

    def test_usage(self):
        self.assertEqual(run("check").returncode, 2)


if __name__ == "__main__":
    unittest.main()

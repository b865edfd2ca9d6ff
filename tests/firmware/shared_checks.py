"""The DOSBox runs' checkers that judge what any emulator gives: the fatal
report's rows, LIBSHOW's pixel-for-pixel comparison and the font's check."""

import os
import sys

_top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path[:0] = [os.path.join(_top, "tests", "dosbox", "stars"),
                os.path.join(_top, "tests", "dosbox", "library"),
                os.path.join(_top, "tests", "dosbox", "kit")]

import check_font  # noqa: E402,F401
import check_report  # noqa: E402,F401
import check_show  # noqa: E402,F401

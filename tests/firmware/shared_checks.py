"""The DOSBox runs' checkers that judge a screen from any emulator: the rate
text reader (the harness's), the fatal report's rows, LIBSHOW's
pixel-for-pixel comparison, the font's check, and the code page 437 table."""

import os
import sys

_top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path[:0] = [os.path.join(_top, "tests", "dosbox", "stars"),
                os.path.join(_top, "tests", "dosbox", "library"),
                os.path.join(_top, "tests", "dosbox", "kit")]

from dosbox_runner import dump, rate_text  # noqa: E402,F401
import check_font  # noqa: E402,F401
import check_report  # noqa: E402,F401
import check_show  # noqa: E402,F401

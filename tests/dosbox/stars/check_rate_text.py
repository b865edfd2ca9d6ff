"""Check: the rate text STARS.COM shows in the top-left corner of SCREEN.DMP.

    check(run, FONT.BIN [KIND])

C: must hold SCREEN.DMP alone, a mode 13h screen copied in a timer tick (KIND
T, the default) or as the program left mode 13h (KIND M); its 14
cells, read with FONT.BIN (the BIOS 8x8 font), must read a ten-character
number (one '.' and two decimals, or a whole number) and " fps". Prints the
text seen.
"""

from dosbox_runner import dump, rate_text


def check(run, font_path, kind="T"):
    screen = dump.read_only(run.c, "SCREEN.DMP")
    with open(font_path, "rb") as f:
        font = f.read()
    if len(font) != 2048:
        return ["%s: %d bytes, not 2048" % (font_path, len(font))]
    faults = []
    if screen.kind != kind or screen.mode != 0x13:
        faults.append("%s: not a mode 13h screen copied %s" % (
            screen.describe(), "in a tick" if kind == "T" else "as the program left mode 13h"))
    fg, bg = rate_text.colours(screen)
    if fg == bg:
        faults.append("brightest and darkest entry are both %02Xh" % fg)
    text, cell_faults = rate_text.read_cells(screen, font, fg, bg)
    faults += cell_faults[:8]
    if len(cell_faults) > 8:
        faults.append("%d faults in the cells in all" % len(cell_faults))
    if text is not None:
        print("rate text seen (%s, fg %02Xh, bg %02Xh): %r" % (screen.describe(), fg, bg, text))
        if not rate_text.REPORT.match(text):
            faults.append("%r is not a ten-character rate and \" fps\"" % text)
    return faults

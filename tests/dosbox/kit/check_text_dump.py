"""Check: the text screen DUMPTXT leaves, as DUMP saved it.

    check(run, FILE, ASKED, TAIL)

FILE is the one dump C: must hold (SCREEN.DMP copied in tick ASKED, or
FINAL.DMP copied after the end, ASKED being the tick asked for or 0); TAIL is
the command tail DUMPTXT must have been given, blank included.
"""

from dosbox_runner import dump

TITLE = b"Screen dump test \x82\xc0\x01"


def expected_cells(tail):
    cells = [((0x1000 + i) & 0xFF, (0x1000 + i) >> 8) for i in range(2000)]
    for i, b in enumerate(TITLE):
        cells[3 * 80 + i] = (b, 0x1E)
    for i, b in enumerate(tail):
        cells[4 * 80 + 2 + i] = (b, 0x4F)
    return cells


def check(run, name, asked, tail):
    asked = int(asked)
    screen = dump.read_only(run.c, name)
    faults = []
    kind = "T" if name == "SCREEN.DMP" else "F"
    if screen.kind != kind:
        faults.append("kind %s, not %s" % (screen.kind, kind))
    if screen.asked != asked:
        faults.append("tick asked %d, not %d" % (screen.asked, asked))
    if kind == "T" and screen.tick != asked:
        faults.append("copied in tick %d, not %d" % (screen.tick, asked))
    if kind == "F" and asked and screen.tick >= asked:
        faults.append("final copy at tick %d, but tick %d was not taken"
                      % (screen.tick, asked))
    if screen.mode != 0x03:
        faults.append("video mode %02Xh, not 03h" % screen.mode)
    want = expected_cells(tail.encode("latin-1"))
    wrong = [i for i in range(2000) if screen.cell(i // 80, i % 80) != want[i]]
    for i in wrong[:5]:
        got = screen.cell(i // 80, i % 80)
        faults.append("cell row %d col %d: %02X/%02X, not %02X/%02X"
                      % (i // 80, i % 80, got[0], got[1], *want[i]))
    if len(wrong) > 5:
        faults.append("%d cells wrong in all" % len(wrong))
    if not faults:
        print("%s: %s; all 2000 cells as written: %r"
              % (name, screen.describe(), screen.row_text(3)[:len(TITLE)]))
    return faults

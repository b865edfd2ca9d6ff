"""Check: a text screen DUMP saved shows the given texts.

    check(run, FILE, TEXT...)

FILE is the one dump C: must hold; each TEXT must stand on one row of its
80x25 text screen (compared after code page 437 is turned into Unicode).
"""

from dosbox_runner import dump


def check(run, name, *texts):
    screen = dump.read_only(run.c, name)
    rows = [screen.row_text(r) for r in range(dump.ROWS)]
    faults = ["%s does not show %r" % (name, t)
              for t in texts if not any(t in row for row in rows)]
    if faults:
        faults += ["row %2d: %s" % (r, row.rstrip())
                   for r, row in enumerate(rows) if row.strip()]
    else:
        print("%s: %s; shows %s" % (name, screen.describe(),
                                    ", ".join(repr(t) for t in texts)))
    return faults

#!/usr/bin/env python3
"""Checks that a text screen DUMP saved shows the given texts.

    dump-check-shows.py DIR FILE TEXT...

FILE is the one dump DIR must hold; each TEXT must stand on one row of its
80x25 text screen (compared after code page 437 is turned into Unicode).
"""

import sys

import dumpfile


def main(directory, name, *texts):
    try:
        dump = dumpfile.read_only(directory, name)
    except (OSError, dumpfile.DumpError) as e:
        return ["%s: %s" % (directory, e)]
    rows = [dump.row_text(r) for r in range(dumpfile.ROWS)]
    faults = ["%s does not show %r" % (name, t)
              for t in texts if not any(t in row for row in rows)]
    if faults:
        faults += ["row %2d: %s" % (r, row.rstrip())
                   for r, row in enumerate(rows) if row.strip()]
    else:
        print("%s: %s; shows %s" % (name, dump.describe(),
                                   ", ".join(repr(t) for t in texts)))
    return faults


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    dumpfile.exit_with(main(*sys.argv[1:]), "dump-check-shows")

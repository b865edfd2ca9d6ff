#!/usr/bin/env python3
"""Checks the fatal VBE report on the text screen that DUMP saved at the end.

    check_report.py DIR CONTEXT MESSAGE

Row 0 must read "Erreur VESA lors de CONTEXT :" ("Erreur " and the rest light
red 0Ch, "VESA" yellow 0Eh), row 1 "└> MESSAGE." ("└> " white 0Fh, the rest
light grey 07h), and every other row must be blank.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
import dumpfile  # noqa: E402


def expected_rows(context, message):
    first = [(c, 0x0C) for c in "Erreur "] + [(c, 0x0E) for c in "VESA"]
    first += [(c, 0x0C) for c in " lors de " + context + " :"]
    second = [(c, 0x0F) for c in "└> "] + [(c, 0x07) for c in message + "."]
    return first, second


def main(directory, context, message):
    dump = dumpfile.read_only(directory, "FINAL.DMP")
    faults = []
    for row, cells in enumerate(expected_rows(context, message)):
        for col, (char, attr) in enumerate(cells):
            byte, got_attr = dump.cell(row, col)
            got_char = dumpfile.CP437[byte]
            if (got_char, got_attr) != (char, attr):
                faults.append("row %d col %d: %r attr %02Xh, want %r attr %02Xh"
                              % (row, col, got_char, got_attr, char, attr))
        rest = dump.row_text(row)[len(cells):]
        if rest.strip():
            faults.append("row %d goes on: %r" % (row, rest.rstrip()))
    for row in range(2, dumpfile.ROWS):
        if dump.row_text(row).strip():
            faults.append("row %d is not blank: %r" % (row, dump.row_text(row).rstrip()))
    if faults:
        faults += ["screen row %2d: %s" % (r, dump.row_text(r).rstrip()) for r in range(4)]
    return faults


if __name__ == "__main__":
    dumpfile.exit_with(main(*sys.argv[1:]), "check_report")

"""Check: the fatal VBE report on the text screen that DUMP saved at the end.

    check(run, CONTEXT, MESSAGE)

Row 0 must read "Erreur VESA lors de CONTEXT :" ("Erreur " and the rest light
red 0Ch, "VESA" yellow 0Eh), row 1 "└> MESSAGE." ("└> " white 0Fh, the rest
light grey 07h), and every other row must be blank.
"""

from dosbox_runner import dump


def expected_rows(context, message):
    first = [(c, 0x0C) for c in "Erreur "] + [(c, 0x0E) for c in "VESA"]
    first += [(c, 0x0C) for c in " lors de " + context + " :"]
    second = [(c, 0x0F) for c in "└> "] + [(c, 0x07) for c in message + "."]
    return first, second


def check(run, context, message):
    final = dump.read_only(run.c, "FINAL.DMP")
    faults = []
    for row, cells in enumerate(expected_rows(context, message)):
        for col, (char, attr) in enumerate(cells):
            byte, got_attr = final.cell(row, col)
            got_char = dump.CP437[byte]
            if (got_char, got_attr) != (char, attr):
                faults.append("row %d col %d: %r attr %02Xh, want %r attr %02Xh"
                              % (row, col, got_char, got_attr, char, attr))
        rest = final.row_text(row)[len(cells):]
        if rest.strip():
            faults.append("row %d goes on: %r" % (row, rest.rstrip()))
    for row in range(2, dump.ROWS):
        if final.row_text(row).strip():
            faults.append("row %d is not blank: %r" % (row, final.row_text(row).rstrip()))
    if faults:
        faults += ["screen row %2d: %s" % (r, final.row_text(r).rstrip()) for r in range(4)]
    return faults

#!/usr/bin/env python3
"""Text that DOS's TYPE shows as written: code page 437, CRLF line ends,
at most 79 columns (an 80th moves the cursor on, and the CRLF then leaves a
blank row), no control characters, an optional Ctrl-Z at the very end.

  dos_text.py make IN OUT   IN (UTF-8) in that form; nothing is written when
                            a line is too wide or a character is missing
                            from code page 437
  dos_text.py check FILE    FILE is such a text
Faults go to stderr, one a line. Exit code: 0 good, 1 a fault, 2 bad usage.
"""
import re
import sys

MAX_COLUMNS = 79
# A lead byte and its continuation bytes: UTF-8 where code page 437 belongs.
# (A box corner before an accented letter reads so too; our texts have none.)
UTF8_SEQUENCE = re.compile(rb"[\xc2-\xdf][\x80-\xbf]|[\xe0-\xef][\x80-\xbf]{2}|[\xf0-\xf4][\x80-\xbf]{3}")
CONTROL = re.compile(rb"[\x00-\x1f\x7f]")


def faults_of_dos_text(data):
    """The faults of DOS text DATA (bytes), as texts naming the line."""
    faults = []
    if data.endswith(b"\x1a"):
        data = data[:-1]
    if not data.endswith(b"\r\n"):
        faults.append("the last line has no CRLF")
    for number, line in enumerate(data.split(b"\r\n"), 1):
        where = "line %d: " % number
        if b"\n" in line:
            faults.append(where + "bare LF")
        if b"\r" in line:
            faults.append(where + "bare CR")
        for control in CONTROL.findall(line.replace(b"\n", b"").replace(b"\r", b"")):
            faults.append(where + "control character %02Xh" % control[0])
        for sequence in UTF8_SEQUENCE.findall(line):
            faults.append(where + "UTF-8 sequence %s (%s)" % (sequence.hex(" ").upper(), sequence.decode("utf-8")))
        if len(line) > MAX_COLUMNS:
            faults.append(where + "%d columns, more than %d" % (len(line), MAX_COLUMNS))
    return faults


def make_dos_text(text):
    """TEXT (str) as DOS text bytes, and the faults that stop it."""
    faults = []
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    out = []
    for number, line in enumerate(lines, 1):
        where = "line %d: " % number
        for char in line:
            try:
                char.encode("cp437")
            except UnicodeEncodeError:
                faults.append(where + "%r (U+%04X) is not in code page 437" % (char, ord(char)))
        encoded = line.encode("cp437", errors="replace")
        if len(encoded) > MAX_COLUMNS:
            faults.append(where + "%d columns, more than %d" % (len(encoded), MAX_COLUMNS))
        out.append(encoded + b"\r\n")
    data = b"".join(out)
    if not faults:
        faults = faults_of_dos_text(data)
    return data, faults


def main(argv):
    if len(argv) == 4 and argv[1] == "make":
        with open(argv[2], encoding="utf-8") as f:
            data, faults = make_dos_text(f.read())
        if not faults:
            with open(argv[3], "wb") as f:
                f.write(data)
        where = argv[2]
    elif len(argv) == 3 and argv[1] == "check":
        with open(argv[2], "rb") as f:
            faults = faults_of_dos_text(f.read())
        where = argv[2]
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for fault in faults:
        print("%s: %s" % (where, fault), file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Boots an image in QEMU and checks how it ends.

    boot_run.py IMAGE WORK --exit N
        the program ends with exit code N (the loader's debug-port line)
    boot_run.py IMAGE WORK --screen TEXT
        TEXT appears on the text screen (the loader's own messages, which a
        machine without the debug port shows too)

Exits 0 when it holds, 1 when not, 77 without QEMU.
"""

import argparse
import sys
import time

from boot_runner import debug_lines, machines


def screen_text(cells):
    return "".join(chr(c) for c in cells[::2])


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("image")
    parser.add_argument("work")
    what = parser.add_mutually_exclusive_group(required=True)
    what.add_argument("--exit", type=int)
    what.add_argument("--screen")
    args = parser.parse_args(argv)
    try:
        with machines.start("qemu-std", args.image, args.work, 60) as m:
            if args.exit is not None:
                m.wait_line("exit code ")
                run = debug_lines.Run(m.log.lines)
                print("\n".join(line for line in m.log.lines if not line.startswith(
                    ("tick ", "screen "))))
                if run.exit_code() != args.exit:
                    print("boot_run: exit code %s, not %d" % (run.exit_code(), args.exit),
                          file=sys.stderr)
                    return 1
                return 0
            end = time.monotonic() + 30
            while True:
                text = screen_text(m.memory(0xB8000, 4000))
                if args.screen in text:
                    print("boot_run: on the screen: %r" % args.screen)
                    return 0
                if time.monotonic() > end:
                    rows = [text[80 * r:80 * r + 80].rstrip() for r in range(25)]
                    print("boot_run: %r never on the screen; it shows:\n%s"
                          % (args.screen, "\n".join(r for r in rows if r)), file=sys.stderr)
                    return 1
                time.sleep(0.2)
    except (machines.Missing, machines.Hung) as e:
        return machines.failure_status("boot_run", e)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Fixed cycles make DOSBox's emulated time a function of the instruction
count alone: the same loop counted over the same ticks must give the same
number in two runs, and twice the cycles must give about twice the number.

    python3 check_repeatable.py LOOPCNT.COM MACHINE CYCLES TICKS

Exits 0 when both hold, 1 when not, 77 without DOSBox.
"""

import os
import sys
import tempfile

from dosbox_runner import session


def count(program, machine, cycles, ticks, work):
    """The loop count LOOPCNT.COM leaves in COUNT.TXT, or None."""
    r = session.run(program, work, [str(ticks)], machine=machine, cycles=cycles)
    if r.outcome != "exit" or r.code != 0:
        print("LOOPCNT.COM: %s, not exit code 0" % r.describe(), file=sys.stderr)
        return None
    try:
        with open(os.path.join(r.c, "COUNT.TXT")) as f:
            return int(f.read().strip(), 16)
    except (OSError, ValueError) as e:
        print("COUNT.TXT: %s" % e, file=sys.stderr)
        return None


def main(program, machine, cycles, ticks):
    if not session.dosbox_installed():
        return 77
    cycles = int(cycles)
    with tempfile.TemporaryDirectory(prefix="repeatable.") as tmp:
        runs = [(cycles, 1), (cycles, 2), (2 * cycles, 1)]
        a, b, c = (count(program, machine, n, ticks, os.path.join(tmp, "%d-%d" % (n, k)))
                   for n, k in runs)
    if None in (a, b, c):
        return 1
    print("loops in %s ticks at %d cycles: %d, %d; at %d: %d" % (ticks, cycles, a, b, 2 * cycles, c))
    if a != b:
        print("two runs at the same fixed cycles differ", file=sys.stderr)
        return 1
    # Twice the cycles within 5 %: the loop and the tick handler both scale.
    if not a * 195 <= c * 100 <= a * 205:
        print("twice the cycles did not give twice the loops", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))

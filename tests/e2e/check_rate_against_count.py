#!/usr/bin/env python3
"""STARS.COM's rate in DOSBox against a count made without DOSBox.

    check_rate_against_count.py WORK STARS.COM FONT.BIN BENCH-FIGURES DUMP.COM KEYIN.COM

At cycles=fixed N DOSBox runs N thousand instructions an emulated second, so
the measured run must show N * 1000 / (instructions per measured frame in the
test PC). Two runs, keys at ticks 10 and 170: the screen copied at tick 100
holds the first report, at tick 150 the second. The second must lie within
0.5 % of that figure; the first, which covers a little less than its 56 tick
periods (it starts with MeterStart and pays for the clear and the flush), at
0.97 to 1.0 times the second.
"""

import os
import subprocess
import sys

CYCLES = 20000
KEYS = "10:20 170:0D"
TOLERANCE = 0.005

here = os.path.dirname(os.path.abspath(__file__))
top = os.path.normpath(os.path.join(here, "..", ".."))


def shown_rate(work, stars, font, dump, keyin, tick):
    run = os.path.join(work, "tick%d" % tick)
    subprocess.run(["bash", os.path.join(top, "tests", "dosbox", "dump-run.sh"),
                    "-m", "svga_s3", "-c", str(CYCLES), "-t", "60", "-e", "0", "-D", dump,
                    "-k", KEYS, "-K", keyin, "-T", str(tick), run, stars],
                   check=True, stdout=subprocess.DEVNULL)
    text = subprocess.run([sys.executable, os.path.join(top, "bench", "dosbox_screen.py"), "rate",
                           os.path.join(run, "c", "SCREEN.DMP"), font],
                          check=True, capture_output=True, text=True).stdout.strip()
    print("tick %d: %s" % (tick, text))
    return float(text.split()[0])


def main(work, stars, font, bench, dump, keyin):
    per_frame = float(subprocess.run([bench, "--stars", stars, "--frame-instructions"], check=True,
                                     capture_output=True, text=True).stdout)
    predicted = CYCLES * 1000 / per_frame
    print("test PC: %.2f instructions a frame, so %.2f fps at %d cycles" % (per_frame, predicted, CYCLES))
    try:
        first = shown_rate(work, stars, font, dump, keyin, 100)
        second = shown_rate(work, stars, font, dump, keyin, 150)
    except subprocess.CalledProcessError as e:
        print("check_rate_against_count: %s failed (exit %d)" % (e.cmd[:2], e.returncode), file=sys.stderr)
        return 77 if e.returncode == 77 else 1
    faults = []
    if abs(second / predicted - 1) > TOLERANCE:
        faults.append("report 2 %.2f is %.4f times the predicted %.2f" % (second, second / predicted, predicted))
    if not 0.97 <= first / second <= 1.0:
        faults.append("report 1 %.2f is %.4f times report 2" % (first, first / second))
    for f in faults:
        print("check_rate_against_count: " + f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 7:
        print(__doc__, file=sys.stderr)
        sys.exit(64)
    sys.exit(main(*sys.argv[1:]))

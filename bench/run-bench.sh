#!/usr/bin/env bash
# Builds, then prints the benchmark table: STARS.COM beside the hand-written
# reference loop REFLOOP.COM, instruction counts from the test PC and the rate
# each shows in DOSBox (machine=svga_s3, cycles=fixed 20000), twice each.
#   bench/run-bench.sh [--no-dosbox]
# STARS_BUILD picks the build directory (default: build/). The rate of
# STARS.COM is its second report read off the screen (DUMP.COM in tick 150,
# keys at ticks 18 and 170); REFLOOP prints its frames per 56 ticks, turned
# into a rate by the meter's own formula.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${STARS_BUILD:-$top/build}
dosbox=1
case "${1:-}" in
  --no-dosbox) dosbox=0 ;;
  "") ;;
  *) sed -n '2,/^set/s/^# \{0,1\}//p' "$0" | sed '$d' >&2; exit 64 ;;
esac

"$top/tools/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench-figures FONTDUMP DUMP KEYIN >/dev/null

stars=$build/starfield/STARS.COM
ref=$build/bench/REFLOOP.COM
args=(--stars "$stars" --ref "$ref")

if [ $dosbox = 1 ] && command -v dosbox >/dev/null 2>&1; then
  export PYTHONPATH=$top/tools
  runner=(python3 -m dosbox_runner run --machine svga_s3 --cycles 20000)
  helpers=$build/tests/dosbox
  work=$(mktemp -d "${TMPDIR:-/tmp}/stars-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  "${runner[@]}" --timeout 30 --work "$work/font" "$helpers/FONTDUMP.COM" >/dev/null ||
    { echo "run-bench: FONTDUMP.COM failed in DOSBox" >&2; exit 1; }
  for run in 1 2; do
    echo "DOSBox run $run of STARS.COM and REFLOOP.COM ..." >&2
    "${runner[@]}" --dump "$helpers/DUMP.COM" --dump-tick 150 \
      --keys "18:20 170:0D" --keyin "$helpers/KEYIN.COM" --work "$work/stars$run" "$stars" >/dev/null ||
      { echo "run-bench: STARS.COM run $run failed in DOSBox" >&2; exit 1; }
    text=$(python3 "$top/bench/dosbox_screen.py" rate "$work/stars$run/c/SCREEN.DMP" "$work/font/c/FONT.BIN")
    args+=(--dosbox-stars "$text")
    "${runner[@]}" --dump "$helpers/DUMP.COM" --work "$work/ref$run" "$ref" >/dev/null ||
      { echo "run-bench: REFLOOP.COM run $run failed in DOSBox" >&2; exit 1; }
    frames=$(python3 "$top/bench/dosbox_screen.py" frames "$work/ref$run/c/FINAL.DMP")
    args+=(--dosbox-ref "${frames##* }")
  done
elif [ $dosbox = 1 ]; then
  echo "run-bench: dosbox is not installed; DOSBox rates not measured" >&2
fi
exec "$build/bench/bench-figures" "${args[@]}"

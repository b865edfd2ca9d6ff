#!/usr/bin/env bash
# Set-up, build, then the benchmark: in DOSBox on a display, otherwise a
# scripted session in the test PC that prints each rate text as it appears
# on the screen and saves screenshots.
#   tools/run.sh [CYCLES]    CYCLES: fixed cycles per emulated millisecond, or
#                            anything DOSBox takes after "cycles=" (default:
#                            STARS_CYCLES, else fixed 20000 from tools/dosbox.conf)
# STARS_HEADLESS=1 picks the test PC session even on a display; STARS_BUILD
# picks the build directory (default: build/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${STARS_BUILD:-$top/build}
"$top/tools/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target STARS stars-session >/dev/null
com="$build/starfield/STARS.COM"
if [ -n "${DISPLAY:-}" ] && [ -z "${STARS_HEADLESS:-}" ]; then
  PYTHONPATH="$top/tools" exec python3 -m dosbox_runner window "$com" "$@"
fi
out="$top/out"
mkdir -p "$out"
echo "No display: the scripted session in the test PC (tools/headless-session.json)."
exec "$build/bench/stars-session" "$com" "$top/tools/headless-session.json" "$out"

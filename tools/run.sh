#!/usr/bin/env bash
# Set-up, build, then the benchmark: in DOSBox on a display, otherwise a
# scripted session in the test PC that prints what it saw and saves screenshots.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh" >/dev/null
com="$top/build/starfield/STARS.COM"
if [ -n "${DISPLAY:-}" ] && [ -z "${STARS_HEADLESS:-}" ]; then
  exec "$top/tools/run-dosbox.sh" "$com" "$@"
fi
out="$top/out"
mkdir -p "$out"
echo "No display: running the scripted session in the test PC (keys at 2.0 s and 4.0 s)."
"$top/build/testpc/testpc" run "$com" --scenario "$top/tools/headless-session.json" \
  --screenshot-at "1.5:$out/paced.png" --screenshot "$out/final.png"
echo "Screenshots: $out/paced.png (paced run), $out/final.png (after exit)"

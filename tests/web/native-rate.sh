#!/bin/bash
# The rate native DOSBox shows for STARS.COM at some fixed cycles: the
# second report (keys at ticks 18 and 170, the screen copied in tick 150),
# read off the dump with the BIOS font and written to OUT.
#   native-rate.sh CYCLES STARS.COM DUMP.COM KEYIN.COM FONT.BIN WORK OUT
# Exits 77 when DOSBox is missing.
set -u
[ $# = 7 ] || { sed -n '2,/^$/s/^# \{0,1\}//p' "$0" >&2; exit 64; }
cycles=$1 stars=$2 dump=$3 keyin=$4 font=$5 work=$6 out=$7
top=$(cd "$(dirname "$0")/../.." && pwd)
rm -f "$out"
export PYTHONPATH=$top/harness PYTHONDONTWRITEBYTECODE=1
/usr/bin/python3 -m dosbox_runner run --machine svga_s3 --cycles "$cycles" --dump "$dump" --dump-tick 150 \
  --keys "18:20 170:0D" --keyin "$keyin" --work "$work" "$stars"
status=$?
[ $status = 77 ] && exit 77
[ $status = 0 ] || { echo "native-rate: STARS.COM failed in DOSBox" >&2; exit 1; }
text=$(/usr/bin/python3 "$top/bench/dosbox_screen.py" rate "$work/c/SCREEN.DMP" "$font") || exit 1
if ! [[ $text =~ ^\ *[0-9]+(\.[0-9]{2})?\ fps$ ]]; then
  echo "native-rate: '$text' in tick 150 is no rate report" >&2
  exit 1
fi
echo "$text" >"$out"
echo "native DOSBox, fixed $cycles cycles, second report: $text"

#!/bin/bash
# Runs LIBSHOW.COM for one display kind in DOSBox and compares its screen.
#   show-run.sh [-s] RUNNER LIBSHOW.COM MACHINE KIND FONT.BIN PYTHON CHECK WORK
# WORK/c becomes C: (LIBSHOW.COM and the SHOW.DMP it writes); WORK keeps the
# DOSBox log and the check's pictures. With -s a firmware that lists no mode
# of that kind (LIBSHOW exit code 3) is a skip (77), not a failure.
set -u
skip_missing=0
if [ "${1:-}" = -s ]; then skip_missing=1; shift; fi
runner=$1 program=$2 machine=$3 kind=$4 font=$5 python=$6 check=$7 work=$8
rm -rf "$work/c" "$work"/*.png
mkdir -p "$work/c" || exit 1
cp "$program" "$work/c/LIBSHOW.COM" || exit 1
bash "$runner" -m "$machine" -c 30000 -t 40 -w "$work" "$work/c" LIBSHOW.COM "$kind"
status=$?
[ $status = 77 ] && exit 77
if [ $status = 3 ] && [ $skip_missing = 1 ]; then
    echo "show-run: $machine lists no mode for $kind: nothing to compare"
    exit 77
fi
if [ $status != 0 ]; then
    echo "show-run: LIBSHOW $kind ended with $status, not 0" >&2
    exit 1
fi
exec "$python" "$check" "$work/c/SHOW.DMP" "$font" "$kind" "$work"

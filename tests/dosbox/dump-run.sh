#!/bin/bash
# Runs a DOS program under DUMP.COM in a headless DOSBox, then checks the
# screen dumps it left.
#
#   dump-run.sh [options] -e CODE -D DUMP.COM WORK PROGRAM [ARGS...]
#
# PROGRAM (a host path) and DUMP.COM are copied into WORK/c, which becomes
# C:; the batch runs "DUMP [TICKS] PROGRAM ARGS" there. Passes when the exit
# code seen by the batch is CODE and the check script (if any) passes; the
# check runs as "PYTHON SCRIPT WORK/c CHECK_ARGS...". Every dump left is also
# decoded into WORK/<name>.txt and WORK/<name>.png. Options:
#   -T TICKS     copy the screen in that timer tick of the child
#   -x SCRIPT    the check script (Python)
#   -a ARG       one more argument for the check script (repeatable)
#   -P PYTHON    the Python 3 interpreter (default python3)
#   -m -c -k -K -t   passed to run-dosbox.sh (machine, cycles, keys, KEYIN,
#                time-out)
# Exits 77 when DOSBox is missing, 64 on bad usage, 1 on a failure.
set -u
kit=$(cd "$(dirname "$0")" && pwd)

ticks= check= python=python3 want= dump=
check_args=()
pass=()

usage() {
    sed -n '2,/^$/s/^# \{0,1\}//p' "$0" >&2
    exit 64
}

while getopts "T:x:a:P:e:D:m:c:k:K:t:h" opt; do
    case $opt in
        T) ticks=$OPTARG ;;
        x) check=$OPTARG ;;
        a) check_args+=("$OPTARG") ;;
        P) python=$OPTARG ;;
        e) want=$OPTARG ;;
        D) dump=$OPTARG ;;
        m | c | k | K | t) pass+=("-$opt" "$OPTARG") ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] && [ -n "$want" ] && [ -f "$dump" ] || usage
work=$1
program=$2
shift 2
[ -f "$program" ] || { echo "dump-run: no $program" >&2; exit 64; }
name=$(basename "$program" | tr '[:lower:]' '[:upper:]')

rm -rf "$work/c"
mkdir -p "$work/c" || exit 64
rm -f "$work"/*.DMP.txt "$work"/*.DMP.png
cp "$dump" "$work/c/DUMP.COM"
cp "$program" "$work/c/$name"

bash "$kit/run-dosbox.sh" "${pass[@]}" -w "$work" "$work/c" DUMP.COM $ticks "$name" "$@"
status=$?
[ $status = 77 ] && exit 77

failed=0
for f in "$work"/c/*.DMP; do
    [ -f "$f" ] || continue
    base=$(basename "$f")
    if "$python" "$kit/dumpfile.py" "$f" --png "$work/$base.png" >"$work/$base.txt"; then
        echo "dump-run: $base decoded into $work/$base.txt and .png"
    else
        failed=1
    fi
done
if [ "$status" != "$want" ]; then
    echo "dump-run: wanted exit code $want, got $status" >&2
    failed=1
fi
if [ -n "$check" ] && ! "$python" "$check" "$work/c" "${check_args[@]}"; then
    failed=1
fi
exit $failed

#!/bin/bash
# Fixed cycles make DOSBox's emulated time a function of the instruction
# count alone: the same loop counted over the same ticks must give the same
# number in two runs, and twice the cycles must give about twice the number.
#   check-repeatable.sh RUNNER LOOPCNT.COM MACHINE CYCLES TICKS
set -u
runner=$1 program=$2 machine=$3 cycles=$4 ticks=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/repeatable.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

count() {                       # count CYCLES RUN -> prints the loop count
    local dir=$work/$1-$2
    mkdir -p "$dir"
    cp "$program" "$dir/LOOPCNT.COM"
    bash "$runner" -m "$machine" -c "$1" -t 60 "$dir" LOOPCNT.COM "$ticks" >&2
    local status=$?
    [ $status = 0 ] || exit $status
    [ -f "$dir/COUNT.TXT" ] || { echo "no COUNT.TXT" >&2; exit 1; }
    printf '%d\n' "0x$(tr -d '\r\n' <"$dir/COUNT.TXT")"
}

a=$(count "$cycles" 1) || exit $?
b=$(count "$cycles" 2) || exit $?
c=$(count $((cycles * 2)) 1) || exit $?
echo "loops in $ticks ticks at $cycles cycles: $a, $b; at $((cycles * 2)): $c"
if [ "$a" != "$b" ]; then
    echo "two runs at the same fixed cycles differ" >&2
    exit 1
fi
# Twice the cycles within 5 %: the loop and the tick handler both scale.
if [ $((c * 100)) -lt $((a * 195)) ] || [ $((c * 100)) -gt $((a * 205)) ]; then
    echo "twice the cycles did not give twice the loops" >&2
    exit 1
fi
exit 0

#!/bin/bash
# Opens STARS.COM in DOSBox on a window and ends DOSBox when the program ends.
#   tools/run-dosbox.sh path/to/STARS.COM [CYCLES]
# CYCLES (or the STARS_CYCLES environment variable) is a number for fixed
# cycles per emulated millisecond, or anything DOSBox takes after "cycles=",
# e.g. max or "fixed 40000". Without either: fixed 20000, from
# tools/dosbox-stars.conf.
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = -h ]; then
    sed -n '2,/^$/s/^# \{0,1\}//p' "$0" >&2
    exit 64
fi
program=$1
cycles=${2:-${STARS_CYCLES:-}}
if [ ! -f "$program" ]; then
    echo "run-dosbox: no such file: $program" >&2
    exit 64
fi
if ! command -v dosbox >/dev/null 2>&1; then
    echo "run-dosbox: dosbox is not installed (Debian package dosbox)" >&2
    exit 69
fi

confs=(-conf "$here/dosbox-stars.conf")
if [ -n "$cycles" ]; then
    case $cycles in
        *[!0-9]*) ;;
        *) cycles="fixed $cycles" ;;
    esac
    extra=$(mktemp "${TMPDIR:-/tmp}/stars-cycles.XXXXXX.conf") || exit 1
    trap 'rm -f "$extra"' EXIT
    printf '[cpu]\ncycles=%s\n' "$cycles" >"$extra"
    confs+=(-conf "$extra")
fi

# Given a program, DOSBox mounts its directory as C: and runs it; -exit
# closes DOSBox when it returns.
dosbox "${confs[@]}" "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" -exit

#!/bin/bash
# Runs a command and passes when it exits with the wanted status.
#   expect-status.sh WANT [-o REGEX] -- COMMAND [ARGS...]
# With -o the command's output must also match the extended regex. A command
# that exits with 77 (nothing to run it on) is passed through as a skip.
set -u
want=$1
shift
pattern=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
        -o) pattern=$2; shift 2 ;;
        *) echo "expect-status: unknown option $1" >&2; exit 64 ;;
    esac
done
[ $# -ge 2 ] || { echo "expect-status: no command" >&2; exit 64; }
shift
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out"
if [ $status = 77 ] && [ "$want" != 77 ]; then
    exit 77
fi
if [ "$status" != "$want" ]; then
    echo "expect-status: wanted status $want, got $status" >&2
    exit 1
fi
if [ -n "$pattern" ] && ! printf '%s\n' "$out" | grep -Eq -- "$pattern"; then
    echo "expect-status: output does not match /$pattern/" >&2
    exit 1
fi
exit 0

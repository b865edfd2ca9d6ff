#!/bin/bash
# Runs one DOS program in a headless DOSBox and reports its exit code.
#
#   run-dosbox.sh [options] DIR PROGRAM [ARGS...]
#
# DIR is mounted as C: and is the current directory of PROGRAM (a DOS file
# name in DIR, e.g. STARS.COM). Options:
#   -m MACHINE   DOSBox machine: svga_s3 (default), vesa_oldvbe, vgaonly, ...
#   -c CYCLES    fixed cycles per emulated millisecond (default 10000)
#   -k KEYS      KEYIN schedule, e.g. "36:20 72:0D"; needs -K
#   -K FILE      the KEYIN.COM to use
#   -t SECONDS   wall-clock time-out (default 60)
#   -w DIR       keep the work directory (D:, the batch, the log, captures)
#                there instead of a temporary one
#   -v           print DOSBox's log
#
# DOSBox itself always exits with 0, so a batch file turns ERRORLEVEL into a
# file EXITn.TXT on D:. Prints "program exit code: n" and exits with n; exits
# with 99 when no code was recorded (time-out or crash), 98 when KEYIN
# rejected its schedule, 77 when dosbox is not installed, 64 on bad usage.
set -u

machine=svga_s3
cycles=10000
keys=
keyin=
limit=60
workdir=
verbose=0

usage() {
    sed -n '2,/^$/s/^# \{0,1\}//p' "$0" >&2
    exit 64
}

while getopts "m:c:k:K:t:w:vh" opt; do
    case $opt in
        m) machine=$OPTARG ;;
        c) cycles=$OPTARG ;;
        k) keys=$OPTARG ;;
        K) keyin=$OPTARG ;;
        t) limit=$OPTARG ;;
        w) workdir=$OPTARG ;;
        v) verbose=1 ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || usage
dir=$1
program=$2
shift 2
args="$*"

if ! command -v dosbox >/dev/null 2>&1; then
    echo "run-dosbox: dosbox is not installed" >&2
    exit 77
fi
if [ ! -d "$dir" ] || [ ! -f "$dir/$program" ]; then
    echo "run-dosbox: no $program in $dir" >&2
    exit 64
fi
case $cycles in
    *[!0-9]* | '') echo "run-dosbox: cycles must be a number" >&2; exit 64 ;;
esac
if [ -n "$keys" ] && [ ! -f "$keyin" ]; then
    echo "run-dosbox: -k needs -K path/to/KEYIN.COM" >&2
    exit 64
fi
# The command line becomes one batch line: keep CR/LF and redirections out.
case "$args $keys" in
    *[$'\r\n<>|%']*) echo "run-dosbox: arguments must not hold line breaks, < > | or %" >&2; exit 64 ;;
esac

if [ -n "$workdir" ]; then
    mkdir -p "$workdir" || exit 64
    rm -rf "$workdir/d" "$workdir/capture"
else
    workdir=$(mktemp -d "${TMPDIR:-/tmp}/run-dosbox.XXXXXX") || exit 64
    trap 'rm -rf "$workdir"' EXIT
fi
mkdir -p "$workdir/d" "$workdir/capture"
dir=$(cd "$dir" && pwd)

if [ -n "$keys" ]; then
    cp "$keyin" "$workdir/d/KEYIN.COM"
fi

# The batch: DOS line ends, one label per exit code since a false IF still
# creates the file of an "echo x> f" behind it.
{
    echo "@echo off"
    if [ -n "$keys" ]; then
        echo "D:\\KEYIN.COM $keys"
        echo "if errorlevel 1 goto keyfail"
    fi
    echo "C:\\$program $args"
    for ((n = 255; n >= 1; n--)); do
        echo "if errorlevel $n goto e$n"
    done
    echo "goto e0"
    for ((n = 0; n <= 255; n++)); do
        echo ":e$n"
        echo "echo x> D:\\EXIT$n.TXT"
        echo "goto done"
    done
    echo ":keyfail"
    echo "echo x> D:\\KEYFAIL.TXT"
    echo ":done"
    echo "exit"
} | sed 's/$/\r/' >"$workdir/d/RUN.BAT"

cat >"$workdir/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false

[dosbox]
machine=$machine
memsize=16
captures=$workdir/capture

[render]
frameskip=0
aspect=false

[cpu]
core=normal
cputype=386
cycles=fixed $cycles

[mixer]
nosound=true

[midi]
mpu401=none
mididevice=none

[sblaster]
sbtype=none

[gus]
gus=false

[speaker]
tandy=off
disney=false

[joystick]
joysticktype=none

[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled

[dos]
xms=true
ems=true
umb=true
keyboardlayout=none

[autoexec]
mount c "$dir"
mount d "$workdir/d"
c:
D:\\RUN.BAT
EOF

# Headless: SDL 1.2's dummy drivers need neither a display nor a sound card.
# timeout(1) kills a DOSBox that the program never lets finish.
start=$(date +%s%N)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 "$limit" dosbox -conf "$workdir/dosbox.conf" \
    >"$workdir/dosbox.log" 2>&1 </dev/null
status=$?
end=$(date +%s%N)
[ $verbose = 1 ] && cat "$workdir/dosbox.log" >&2
ms=$(((end - start) / 1000000))
wall=$((ms / 1000)).$(printf %03d $((ms % 1000)))

if [ -f "$workdir/d/KEYFAIL.TXT" ]; then
    echo "run-dosbox: KEYIN rejected \"$keys\" (${wall}s)"
    exit 98
fi
for f in "$workdir"/d/EXIT*.TXT; do
    [ -f "$f" ] || continue
    code=${f##*/EXIT}
    code=${code%.TXT}
    echo "program exit code: $code (${wall}s)"
    exit "$code"
done
if [ $status = 124 ] || [ $status = 137 ]; then
    echo "run-dosbox: no exit code recorded: time-out after ${limit}s"
else
    echo "run-dosbox: no exit code recorded: dosbox ended with status $status (${wall}s)"
    [ $verbose = 1 ] || tail -n 20 "$workdir/dosbox.log" >&2
fi
exit 99

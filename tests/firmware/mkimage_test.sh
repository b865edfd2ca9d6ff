#!/bin/bash
# tools/mkimage.sh refuses what cannot boot, with a message, and leaves no image.
#   mkimage_test.sh MKIMAGE BOOT.BIN WORK
set -u
mkimage=$1 boot=$2 work=$3
mkdir -p "$work" || exit 1
head -c 65281 /dev/zero > "$work/BIG.COM"
: > "$work/EMPTY.COM"
printf '\xc3' > "$work/RET.COM"
head -c 600 /dev/zero > "$work/NOBOOT.BIN"
long=$(printf 'x%.0s' $(seq 126))
failed=0
# name | arguments | message
while IFS='|' read -r name args message; do
  rm -f "$work/OUT.IMG"
  # shellcheck disable=SC2086
  out=$(eval bash "$mkimage" $args "$work/OUT.IMG" 2>&1)
  status=$?
  if [ $status = 0 ] || [ -e "$work/OUT.IMG" ] || [[ $out != *"$message"* ]]; then
    echo "mkimage_test: $name: status $status, image $( [ -e "$work/OUT.IMG" ] && echo left || echo none), said: $out" >&2
    failed=1
  else
    echo "mkimage_test: $name: refused: $out"
  fi
done <<CASES
too large|-b $boot $work/BIG.COM|at most 65280
empty|-b $boot $work/EMPTY.COM|is empty
no loader|-b $work/NONE.BIN $work/RET.COM|no loader
not a loader|-b $work/NOBOOT.BIN $work/RET.COM|no boot sector
command line too long|-b $boot -t $long $work/RET.COM|at most 125
CASES
exit $failed

#!/usr/bin/env bash
# Makes a bootable floppy image that runs one .COM with no DOS; see
# boot/mkimage.sh, which the build runs itself (the product uses nothing in tools/).
exec bash "$(cd "$(dirname "$0")/.." && pwd)/boot/mkimage.sh" "$@"

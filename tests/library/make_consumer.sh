#!/usr/bin/env bash
# make_consumer.sh PREFIX EXAMPLES WORK CMAKE_COM: one example built with
# make and pkg-config alone, out of tree, against the installed library; it
# must be the very program the CMake package built (CMAKE_COM), which the
# test PC runs.
set -euo pipefail
prefix=$1 examples=$2 work=$3 cmake_com=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"
PKG_CONFIG_PATH=$prefix/lib/pkgconfig make -f "$examples/Makefile" VBEMODES.COM > make.log 2>&1 || { cat make.log; exit 1; }
cat make.log
[ -s VBEMODES.COM ] || { echo "FAIL: VBEMODES.COM not made" >&2; exit 1; }
cmp VBEMODES.COM "$cmake_com" || { echo "FAIL: make's VBEMODES.COM is not the CMake package's" >&2; exit 1; }

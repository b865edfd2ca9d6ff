#!/bin/bash
# Saves the BIOS 8x8 font of one DOSBox machine with FONTDUMP.COM.
#   font-run.sh RUNNER FONTDUMP.COM MACHINE OUTDIR
# OUTDIR gets FONTDUMP.COM and, from DOSBox, FONT.BIN (2048 bytes); a font
# left by an earlier run is removed first so it cannot pass for this one.
# The glyph of the blank must be empty and that of the full block (DBh)
# solid, so an address that points elsewhere is caught. Exits 77 without
# DOSBox.
set -u
runner=$1 program=$2 machine=$3 out=$4
mkdir -p "$out" || exit 1
rm -f "$out/FONT.BIN"
cp "$program" "$out/FONTDUMP.COM" || exit 1
bash "$runner" -m "$machine" -c 10000 -t 30 -w "$out/work" "$out" FONTDUMP.COM
status=$?
[ $status = 0 ] || exit $status
size=$(stat -c %s "$out/FONT.BIN" 2>/dev/null || echo none)
if [ "$size" != 2048 ]; then
    echo "font-run: FONT.BIN has $size bytes, not 2048" >&2
    exit 1
fi
blank=$(od -An -tx1 -j $((0x20 * 8)) -N 8 "$out/FONT.BIN" | tr -d ' \n')
block=$(od -An -tx1 -j $((0xDB * 8)) -N 8 "$out/FONT.BIN" | tr -d ' \n')
if [ "$blank" != 0000000000000000 ] || [ "$block" != ffffffffffffffff ]; then
    echo "font-run: not a font: glyph 20h $blank, glyph DBh $block" >&2
    exit 1
fi
echo "font-run: $machine's 8x8 font in $out/FONT.BIN"

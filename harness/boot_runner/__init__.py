"""QEMU and Bochs booting a floppy image with no DOS: the machines
(machines), the loader's debug-port lines (debug_lines), and the meter's
rate text worked out from a frame count and read off a screenshot (rate)."""

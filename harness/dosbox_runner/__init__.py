"""DOSBox for STARS.COM and its tests: runs (session), the screen dumps of
DUMP.COM (dump), the meter's rate text read off them (rate_text), the
palette as the meter scans it (palette), PNG pictures (png), and the
benchmark's second report (report).
Command line: python3 -m dosbox_runner --help."""

"""The 256 DAC entries of a screen: as the meter scans them, and in 8 bits."""


def extreme_entry(dac, brightest):
    """The meter's palette scan over 768 DAC bytes: entry 0 first, then 255
    down to 1; an equal sum replaces the best, so the lowest index but 0
    wins ties."""
    best, best_sum = 0, 0 if brightest else 255
    for k in range(256, 0, -1):
        i = k % 256
        s = (dac[3 * i] + dac[3 * i + 1] + dac[3 * i + 2]) & 0xFF
        if (s >= best_sum) if brightest else (s <= best_sum):
            best, best_sum = i, s
    return best


def to_8bit(dac):
    """6-bit DAC values as 8-bit ones, so that 3Fh becomes FFh."""
    return bytes((v & 0x3F) << 2 | (v & 0x3F) >> 4 for v in dac)

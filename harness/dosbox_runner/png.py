"""PNG pictures of 8-bit samples, written with zlib alone."""

import struct
import zlib


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def encode(width, height, rows, palette=None):
    """The PNG of `rows` (byte strings, top first): palette indices with
    `palette` (8-bit red, green, blue per entry), else red, green, blue
    triples."""
    colour = 3 if palette is not None else 2
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)) +
            (_chunk(b"PLTE", bytes(palette)) if palette is not None else b"") +
            _chunk(b"IDAT", zlib.compress(raw, 9)) +
            _chunk(b"IEND", b""))

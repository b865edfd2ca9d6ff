"""PNG pictures of 8-bit samples."""

import io

from PIL import Image


def encode(width, height, rows, palette=None):
    """The PNG of `rows` (byte strings, top first): palette indices with
    `palette` (8-bit red, green, blue per entry), else red, green, blue
    triples."""
    picture = Image.frombytes("P" if palette is not None else "RGB", (width, height),
                              b"".join(bytes(r) for r in rows))
    if palette is not None:
        picture.putpalette(bytes(palette))
    out = io.BytesIO()
    picture.save(out, "PNG")
    return out.getvalue()

#!/usr/bin/env python3
"""Draws the programs' icon, a closed book, and writes it as vandrel.ico (16, 32 and 48 pixels, 32-bit
colour with alpha). Run it again after a change of the drawing: python3 make_icon.py vandrel.ico"""
import struct
import sys

COVER = (0x1F, 0x4E, 0x9A)     # deep blue
SPINE = (0x14, 0x33, 0x6B)
PAGES = (0xF4, 0xF1, 0xE6)
EDGE = (0x9A, 0x94, 0x86)
LABEL = (0xE8, 0xB9, 0x3A)     # gold
RIBBON = (0xC8, 0x2A, 0x2A)    # red


def pixel(x, y, size):
    """The colour at (x, y), y counted from the top, or None outside the book."""
    u, v = x / size, y / size
    if not (0.16 <= u < 0.86 and 0.08 <= v < 0.90):
        return None
    if u >= 0.78:                            # the pages' edge on the right
        return EDGE if int(v * size) % 2 == 0 and size >= 32 else PAGES
    if v >= 0.82:                            # the pages' edge at the bottom
        return PAGES
    if u < 0.26:                             # the spine
        return SPINE
    if 0.34 <= u < 0.70 and 0.22 <= v < 0.38:  # the title label
        return LABEL
    if 0.58 <= u < 0.66 and v >= 0.62:       # the bookmark ribbon
        return RIBBON
    return COVER


def image(size):
    rows = []
    for y in reversed(range(size)):          # bottom-up, as a bitmap is stored
        row = bytearray()
        for x in range(size):
            colour = pixel(x, y, size)
            if colour is None:
                row += b"\0\0\0\0"
            else:
                red, green, blue = colour
                row += bytes((blue, green, red, 0xFF))
        rows.append(bytes(row))
    mask_row = ((size + 31) // 32) * 4       # the AND mask: all clear, the alpha decides
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def icon(sizes):
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "vandrel.ico", "wb") as f:
        f.write(icon([16, 32, 48]))

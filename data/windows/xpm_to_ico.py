#!/usr/bin/env python3
"""Writes the program's Windows icon from its XPM images, for the Windows
build, which has no host tools of its own (the desktop build's
kymora_icon_tool needs Qt).  The same bytes as `kymora_icon_tool ico`: every
image at 4 bits per pixel in the standard 16-colour palette, with a
transparency mask.

    xpm_to_ico.py <out.ico> <in.xpm>...
"""
import re
import struct
import sys

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def fail(message):
    sys.exit(f"xpm_to_ico: {message}")


def read_xpm(path):
    """Rows of palette indices, None for a transparent pixel."""
    with open(path, encoding="ascii") as f:
        strings = re.findall(r'"([^"]*)"', f.read())
    if not strings:
        fail(f"{path}: no XPM data")
    width, height, colours, cpp = (int(v) for v in strings[0].split()[:4])
    table = {}
    for line in strings[1:1 + colours]:
        key, rest = line[:cpp], line[cpp:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            table[key] = None
            continue
        m = re.fullmatch(r"#([0-9a-fA-F]{6})", value)
        if not m:
            fail(f"{path}: colour {value} is not #RRGGBB")
        rgb = tuple(int(m.group(1)[i:i + 2], 16) for i in (0, 2, 4))
        if rgb not in PALETTE:
            fail(f"{path}: colour {value} is not in the 16-colour palette")
        table[key] = PALETTE.index(rgb)
    rows = []
    for line in strings[1 + colours:1 + colours + height]:
        if len(line) != width * cpp:
            fail(f"{path}: a row is not {width} pixels wide")
        rows.append([table[line[i:i + cpp]] for i in range(0, len(line), cpp)])
    if len(rows) != height or width > 256 or height > 256:
        fail(f"{path}: not an icon image of {width} x {height}")
    return width, height, rows


def row_bytes(bits):
    return (bits + 31) // 32 * 4


def icon_image(width, height, rows):
    colour_row, mask_row = row_bytes(width * 4), row_bytes(width)
    out = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 4, 0,
                      (colour_row + mask_row) * height, 0, 0, 16, 0)
    out += b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    for y in range(height - 1, -1, -1):
        row = bytearray(colour_row)
        for x, index in enumerate(rows[y]):
            row[x // 2] |= (index or 0) << 4 if x % 2 == 0 else (index or 0)
        out += row
    for y in range(height - 1, -1, -1):
        row = bytearray(mask_row)
        for x, index in enumerate(rows[y]):
            if index is None:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return out


def main(argv):
    if len(argv) < 3:
        fail("usage: xpm_to_ico.py <out.ico> <in.xpm>...")
    images = [read_xpm(path) for path in argv[2:]]
    directory = struct.pack("<HHH", 0, 1, len(images))
    data = b""
    offset = 6 + 16 * len(images)
    for width, height, rows in images:
        bitmap = icon_image(width, height, rows)
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(bitmap), offset)
        data += bitmap
        offset += len(bitmap)
    with open(argv[1], "wb") as f:
        f.write(directory + data)


if __name__ == "__main__":
    main(sys.argv)

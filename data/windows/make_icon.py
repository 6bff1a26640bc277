#!/usr/bin/env python3
"""Writes the program's Windows icon, for the program file, the installer and
the desktop build's checks alike:

    make_icon.py <out.ico> <image>...

Each image is one entry of the icon, in the order given:
  - an XPM (the icon's 16-colour drawings, kymora-32.xpm and kymora-16.xpm)
    is stored at 4 bits per pixel in the standard 16-colour palette, with a
    transparency mask; it may use only that palette and no partial
    transparency;
  - a PNG (rendered from the SVG, 8-bit RGBA) is stored in 32-bit colour with
    its alpha channel: as a bitmap up to 64 px, and as the PNG itself at
    256 px, as Windows stores its large icons.
Standard library only: the Windows build has no image tools of its own.
"""
import re
import struct
import sys
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def fail(message):
    sys.exit(f"make_icon: {message}")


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
    if len(rows) != height or width != height or width > 256:
        fail(f"{path}: not a square icon image of {width} x {height}")
    return width, rows


def read_png(path):
    """The PNG's bytes, its size and its rows of (r, g, b, a)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0) or width != height or width > 256:
        fail(f"{path}: not a square 8-bit RGBA PNG of at most 256 px")
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return data, width, rows


def row_bytes(bits):
    return (bits + 31) // 32 * 4


def bitmap(width, bits, colours, pixel_rows, mask_rows):
    """A device-independent bitmap as an icon stores it: header, palette,
    colour rows and mask rows, both bottom-up."""
    colour_row, mask_row = row_bytes(width * bits), row_bytes(width)
    out = struct.pack("<IiiHHIIiiII", 40, width, 2 * width, 1, bits, 0,
                      (colour_row + mask_row) * width, 0, 0, colours, 0)
    out += b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE[:colours])
    out += b"".join(pixel_rows[y].ljust(colour_row, b"\0") for y in range(width - 1, -1, -1))
    for y in range(width - 1, -1, -1):
        row = bytearray(mask_row)
        for x, transparent in enumerate(mask_rows[y]):
            if transparent:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return out


def entry(path):
    """(size, colours, bits, bytes) of one entry of the icon."""
    if path.endswith(".xpm"):
        width, rows = read_xpm(path)
        packed = []
        for row in rows:
            line = bytearray((width + 1) // 2)
            for x, index in enumerate(row):
                line[x // 2] |= (index or 0) << 4 if x % 2 == 0 else (index or 0)
            packed.append(bytes(line))
        return width, 16, 4, bitmap(width, 4, 16, packed, [[i is None for i in row] for row in rows])
    data, width, rows = read_png(path)
    if width == 256:
        return width, 0, 32, data
    pixels = [b"".join(bytes((b, g, r, a)) for r, g, b, a in row) for row in rows]
    return width, 0, 32, bitmap(width, 32, 0, pixels, [[a == 0 for *_, a in row] for row in rows])


def main(argv):
    if len(argv) < 3:
        fail("usage: make_icon.py <out.ico> <image.xpm|image.png>...")
    entries = [entry(path) for path in argv[2:]]
    directory = struct.pack("<HHH", 0, 1, len(entries))
    data = b""
    offset = 6 + 16 * len(entries)
    for size, colours, bits, image in entries:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(image), offset)
        data += image
        offset += len(image)
    with open(argv[1], "wb") as f:
        f.write(directory + data)


if __name__ == "__main__":
    main(sys.argv)

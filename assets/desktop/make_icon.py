#!/usr/bin/env python3
"""Draws the desktop icon: our player ship (sprite 0 of assets/ships.sprites.txt) over a
patch of night sky, at 32, 64, 128 and 256 pixels, and as SVG for any size. Run from
anywhere; writes zandork-N.png and zandork.svg beside this script. Standard library only."""
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.join(HERE, "..", "ships.sprites.txt")

# The role colours of our palette (see the art direction): outline, dark detail, the
# ship's light blue, white, highlight cyan, deep blue, red and yellow.
PALETTE = {
    "0": (8, 8, 16), "1": (24, 24, 40), "5": (96, 150, 255), "7": (250, 250, 250),
    "8": (150, 240, 255), "9": (40, 60, 170), "D": (210, 40, 40), "F": (255, 110, 90),
    "E": (255, 220, 60), "2": (70, 70, 70), "3": (255, 90, 90), "4": (140, 140, 140),
    "6": (60, 180, 190), "A": (20, 20, 20), "B": (20, 20, 20), "C": (180, 180, 180),
}


def ship():
    rows, taking = [], False
    with open(SPRITES) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("sprite 0 "):
                taking = True
                continue
            if taking:
                if not line.strip():
                    break
                rows.append(line)
    return rows


def png(path, size, pixels):
    raw = b"".join(b"\0" + bytes(c for px in pixels[y * size:(y + 1) * size] for c in px)
                   for y in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def sky(size):
    """The rounded square's corner radius, and the stars: the same at every size it is
    drawn at, PNG or SVG."""
    rng = random.Random(7)
    radius = size // 6
    stars = [(rng.randrange(radius, size - radius), rng.randrange(radius, size - radius))
             for _ in range(size // 4)]
    return radius, stars


def sky_colour(t):
    """The night sky at height t (0 at the top, 1 at the bottom): lighter downwards."""
    return int(10 + 20 * t), int(12 + 30 * t), int(40 + 60 * t)


STAR = (200, 210, 255)


def ship_placement(size):
    """The size of one sprite pixel, and the sprite's top left corner: centred, three
    quarters of the icon wide."""
    scale = max(1, size * 3 // (4 * 16))
    return scale, (size - 16 * scale) // 2, (size - 16 * scale) // 2


def icon(size):
    radius, stars = sky(size)
    px = []
    for y in range(size):
        for x in range(size):
            # A rounded square of night sky.
            dx = max(radius - x, x - (size - 1 - radius), 0)
            dy = max(radius - y, y - (size - 1 - radius), 0)
            inside = dx * dx + dy * dy <= radius * radius
            px.append(sky_colour(y / size) + (255,) if inside else (0, 0, 0, 0))
    for x, y in stars:
        px[y * size + x] = STAR + (255,)
    scale, left, top = ship_placement(size)
    for sy, row in enumerate(ship()):
        for sx, c in enumerate(row):
            if c == ".":
                continue
            r, g, b = PALETTE.get(c.upper(), (255, 0, 255))
            for yy in range(scale):
                for xx in range(scale):
                    px[(top + sy * scale + yy) * size + left + sx * scale + xx] = (r, g, b, 255)
    return px


def svg(size):
    """The 256-pixel icon as vector shapes: the sky a gradient, every run of one colour in
    a row of the sprite a rectangle, drawn with crisp edges so the ship stays pixel art at
    any size."""
    radius, stars = sky(size)
    scale, left, top = ship_placement(size)

    def hex_colour(rgb):
        return "#%02x%02x%02x" % rgb
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'viewBox="0 0 %d %d">' % (size, size, size, size),
           '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
           '</linearGradient></defs>' % (hex_colour(sky_colour(0)), hex_colour(sky_colour(1))),
           '<rect width="%d" height="%d" rx="%d" fill="url(#sky)"/>' % (size, size, radius),
           '<g fill="%s" shape-rendering="crispEdges">' % hex_colour(STAR)]
    out += ['<rect x="%d" y="%d" width="1" height="1"/>' % star for star in stars]
    out.append('</g>')
    out.append('<g shape-rendering="crispEdges">')
    for sy, row in enumerate(ship()):
        sx = 0
        while sx < len(row):
            c = row[sx]
            run = 1
            while sx + run < len(row) and row[sx + run].upper() == c.upper():
                run += 1
            if c != ".":
                out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (
                    left + sx * scale, top + sy * scale, run * scale, scale,
                    hex_colour(PALETTE.get(c.upper(), (255, 0, 255)))))
            sx += run
    out.append('</g>')
    out.append('</svg>')
    return "\n".join(out) + "\n"


for size in (32, 64, 128, 256):
    png(os.path.join(HERE, "zandork-%d.png" % size), size, icon(size))
with open(os.path.join(HERE, "zandork.svg"), "w") as f:
    f.write(svg(256))

#!/usr/bin/env python3
"""Draws the desktop icon: our player ship (sprite 0 of assets/ships.sprites.txt) over a
patch of night sky, at 32, 64 and 128 pixels. Run from anywhere; writes zandork-N.png
beside this script. Standard library only."""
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


def icon(size):
    rng = random.Random(7)
    radius = size // 6
    px = []
    for y in range(size):
        for x in range(size):
            # A rounded square of night sky, lighter towards the bottom.
            dx = max(radius - x, x - (size - 1 - radius), 0)
            dy = max(radius - y, y - (size - 1 - radius), 0)
            inside = dx * dx + dy * dy <= radius * radius
            t = y / size
            px.append((int(10 + 20 * t), int(12 + 30 * t), int(40 + 60 * t), 255) if inside
                      else (0, 0, 0, 0))
    for _ in range(size // 4):  # stars
        x, y = rng.randrange(radius, size - radius), rng.randrange(radius, size - radius)
        px[y * size + x] = (200, 210, 255, 255)
    rows = ship()
    scale = max(1, size * 3 // (4 * 16))
    left = (size - 16 * scale) // 2
    top = (size - 16 * scale) // 2
    for sy, row in enumerate(rows):
        for sx, c in enumerate(row):
            if c == ".":
                continue
            r, g, b = PALETTE.get(c.upper(), (255, 0, 255))
            for yy in range(scale):
                for xx in range(scale):
                    px[(top + sy * scale + yy) * size + left + sx * scale + xx] = (r, g, b, 255)
    return px


for size in (32, 64, 128):
    png(os.path.join(HERE, "zandork-%d.png" % size), size, icon(size))

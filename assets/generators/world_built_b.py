"""Tiles of the burning field (mission 7) and of the fortress (mission 10).

The fortress stands on the same volcanic rock as the burning field, so the two worlds
share the rock, the lava channels and the chasm edges: drawn in the colour roles, mission
7's palette shows them as brown basalt and mission 10's as the grey rock under the
fortress. Only the deck and the rampart are the fortress's own.

Ground is lit from the top left by shading a height field that repeats every 32 pixels,
so every ground tile joins every other one; what makes a variant (boulders, fissures, a
hatch) lies wholly inside its tile. Lava, ramparts and cliff rims meet the tile edges at
the same place in every piece of a kind, so pieces join end to end.
"""

import math

from artlib import blank, copy, put, fill_rect, hash2, pnoise, draw_paths, ground_beyond_void
from make_blocks import centreline, path_tile

TAU = 2 * math.pi
FIRST_SLOT = 120

# ---------------------------------------------------------------- rock


def joint_points(seed, count):
    """Centres of the basalt columns' tops, scattered with a minimum spacing so the
    columns come in mixed sizes (repeats every 32)."""
    pts = []
    i = 0
    while len(pts) < count and i < 400:
        x, y = hash2(i, 1, seed) * 32, hash2(i, 2, seed) * 32
        i += 1
        near = min((min(abs(x - px), 32 - abs(x - px)) ** 2 +
                    min(abs(y - py), 32 - abs(y - py)) ** 2 for (px, py) in pts),
                   default=99.0)
        if near > 6.5 ** 2:
            pts.append((x, y))
    return pts


JOINTS = tuple(joint_points(601, 12))


def rock_height(x, y):
    """Tops of basalt columns, each a low dome, with lumpy noise over them; joints are
    the low lines between. Repeats every 32 pixels."""
    d1 = d2 = 99.0
    for (px, py) in JOINTS:
        for ox in (-32, 0, 32):
            for oy in (-32, 0, 32):
                d = math.hypot(x - px - ox, y - py - oy)
                if d < d1:
                    d1, d2 = d, d1
                elif d < d2:
                    d2 = d
    edge = min(1.0, (d2 - d1) / 5.0)
    return 0.55 * math.sqrt(edge) + 0.45 * (0.6 * pnoise(x % 32, y % 32, 8, 603) +
                                            0.4 * pnoise(x % 32, y % 32, 4, 607))


def bump(cx, cy, r, h):
    """A smooth mound (negative h: a hollow) that is 0 outside radius r."""
    def f(x, y):
        d = math.hypot(x - cx, y - cy) / r
        return 0.0 if d >= 1 else h * (1 - d * d) ** 2
    return f


def relief(height, x, y):
    """Slope towards the light (top left): positive where a face is lit."""
    return height(x - 1, y - 1) - height(x + 1, y + 1)


def rock_tile(extra=()):
    """Basalt: mostly colour 4, lit faces 12, shaded faces 2, deep joints 10. `extra` are
    mounds and hollows, each wholly inside the tile, that make a variant."""
    def h(x, y):
        return rock_height(x, y) + sum(f(x, y) for f in extra)

    img = blank(32, 32, 4)
    for y in range(32):
        for x in range(32):
            s = relief(h, x + 0.5, y + 0.5)
            v = h(x + 0.5, y + 0.5)
            if v < 0.22:
                c = 10 if s < 0.06 else 2  # the joints, black on the EGA path
            elif s > 0.16:
                c = 12
            elif s > 0.07 and hash2(x, y, 613) > 0.5:
                c = 12 if v > 0.6 else 4
            elif s < -0.09:
                # the shaded faces keep some dark detail, so the columns show on EGA too
                c = 10 if s < -0.13 and hash2(x, y, 617) > 0.45 else 2
            else:
                c = 4
            img[y][x] = c
    # grit: a few dark pits, never bright, so shots stay readable
    for i in range(14):
        x, y = int(hash2(i, 1, 611) * 32), int(hash2(i, 2, 611) * 32)
        if img[y][x] == 4:
            img[y][x] = 2
    return img


def boulder(img, cx, cy, r):
    """A loose block of rock lit from the top left, with its shadow."""
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            sx, sy = dx - 1.5, dy - 1.5
            rr = r * (1 + 0.18 * math.sin(3 * math.atan2(dy, dx) + cx))
            d = math.hypot(dx, dy)
            if d <= rr:
                lit = -(dx + dy) / (rr * 1.414)
                img[y][x] = 12 if lit > 0.25 else (4 if lit > -0.3 else 2)  # never the targets' 6
                if d > rr - 1:
                    img[y][x] = 10 if lit < 0.5 else 4
            elif math.hypot(sx, sy) <= rr:
                img[y][x] = 1
    return img


# ---------------------------------------------------------------- lava


def lava_style(x, y, d, g, hw, under):
    """Molten rock between levees of cooled crust; the levee's outer side takes the light
    on the top-left bank."""
    if d < hw - 1.5:
        n = pnoise(x, y, 4, 621)
        m = pnoise(x, y, 8, 623)
        if m > 0.74 and n < 0.55:
            return 1  # floating crust
        if m > 0.68 and n < 0.62:
            return 15
        if n > 0.72:
            return 14
        return 15 if n > 0.22 else 13
    if d < hw:
        return 15 if hash2(x, y, 629) > 0.5 else 13
    if d < hw + 1:
        return 1
    if d < hw + 2.6:
        if g < 0:
            return 12 if hash2(x, y, 625) > 0.2 else 4
        return 2 if hash2(x, y, 627) > 0.15 else 13
    return None


LAVA_HW = 5.0


def lava(base, kind):
    return path_tile(base, kind, lava_style, LAVA_HW, 2.0 if kind in ("ns", "ew") else 0)


def lava_fork(base):
    """A stream that splits: one arm runs on north, the other leaves for the east edge."""
    return draw_paths(base, [centreline("ns", 2.0), centreline("se")], lava_style, LAVA_HW)


# ---------------------------------------------------------------- chasm edges


def rim(x):
    """Where ground meets the void, the same at both sides of the tile."""
    return (14 + 1.8 * math.sin(TAU * x / 32.0) + 1.2 * math.sin(TAU * 2 * x / 32.0 + 1.0) +
            0.6 * math.sin(TAU * 5 * x / 32.0 + 2.0))


def cliff_above_chasm(base):
    """Ground on top; its south face, a row of basalt columns, drops into the dark, lit
    red from far below."""
    img = blank(32, 32, 0)
    # columns of uneven width: (first x, width), wrapping so the row joins
    cols = [(0, 4), (4, 3), (7, 5), (12, 3), (15, 4), (19, 3), (22, 5), (27, 3), (30, 2)]
    for (x0, w) in cols:
        drop = 6 + 5 * hash2(x0, 0, 631)
        for x in range(x0, x0 + w):
            b = rim(x)
            for y in range(32):
                yy = y + 0.5
                if yy < b:
                    img[y][x] = base[y][x]
                elif yy < b + 1:
                    img[y][x] = 1
                elif yy < b + drop:
                    k = x - x0
                    c = 4 if k == 0 else (10 if k == w - 1 else 2)
                    if yy > b + drop - 2.5:
                        c = 1 if c != 4 else 10
                    img[y][x] = c
                elif yy < b + drop + 1 and 0 < x - x0 < w - 1:
                    img[y][x] = 13  # the glow of the depths on the column's foot
    return img


def chasm_above_ground(base):
    """Void on top, then the lit lip of the ground beyond it, its edge glowing in places."""
    return ground_beyond_void(base, rim, lambda x: 13 if hash2(x, 3, 637) > 0.3 else None)


# ---------------------------------------------------------------- the fortress


# Deck plates of mixed sizes in a pinwheel, so no seam runs straight across the tile
# and the deck shows no 32-pixel grid: (x0, y0, x1, y1), inclusive, repeating every 32.
PLATES = ((0, 0, 19, 11), (20, 0, 31, 19), (0, 12, 9, 31), (10, 12, 19, 23),
          (20, 20, 31, 31), (10, 24, 19, 31))


def plate_at(x, y):
    x, y = x % 32, y % 32
    for i, (x0, y0, x1, y1) in enumerate(PLATES):
        if x0 <= x <= x1 and y0 <= y <= y1:
            return i, x - x0, y - y0, x1 - x, y1 - y
    raise ValueError((x, y))


def deck():
    """Steel deck: plates with a groove (2) on their top-left sides and a lit lip (6)
    just inside it, a shaded lip (10) on the bottom-right; tread on two plates, rivets
    in the corners. All of it low in contrast, so shots stay readable."""
    img = blank(32, 32, 4)
    for y in range(32):
        for x in range(32):
            i, l, t, r, b = plate_at(x, y)
            if l == 0 or t == 0:
                c = 10 if (x + y) % 2 else 2
            elif l == 1 or t == 1:
                c = 12
            elif r == 0 or b == 0:
                c = 10
            elif i in (1, 3) and (x + 2 * y) % 6 == 0 and (x // 2 + y) % 2 == 0:
                c = 2  # tread bumps
            elif (l, t) in ((3, 3),) or (r, t) == (2, 3) or (l, b) == (3, 2) or (r, b) == (2, 2):
                c = 12 if (l, t) == (3, 3) else 2  # rivets, the top-left one catching light
            else:
                c = 4
            img[y][x] = c
    return img


def deck_hatch():
    """A deck plate with a square hatch and painted corner marks."""
    img = deck()
    x0, y0, x1, y1 = 9, 14, 23, 27
    fill_rect(img, x0, y0, x1, y1, 10)
    fill_rect(img, x0 + 1, y0 + 1, x1, y1, 2)
    fill_rect(img, x0 + 2, y0 + 2, x1 - 1, y1 - 1, 1)
    for y in range(y0 + 3, y1 - 1, 2):
        fill_rect(img, x0 + 3, y, x1 - 2, y, 10)
    fill_rect(img, x0, y1 + 1, x1 + 1, y1 + 1, 6)
    fill_rect(img, x1 + 1, y0, x1 + 1, y1 + 1, 6)
    # chevrons at two corners of the hatch: hazard paint, solid, no dither
    for k in range(3):
        put(img, x0 - 2 + k, y0 - 2, 14)
        put(img, x0 - 2, y0 - 2 + k, 14)
        put(img, x1 + 2 - k, y1 + 2, 14)
        put(img, x1 + 2, y1 + 2 - k, 14)
    put(img, 5, 6, 13)  # a warning lamp
    put(img, 6, 6, 1)
    return img


def rampart(base):
    """An east-west rampart: a north parapet, the walkway, merlons on the south parapet,
    then the south face and the shadow it throws down the deck. Every row of it meets
    both tile sides the same way, so ramparts join in a row."""
    img = copy(base)
    for x in range(32):
        merlon = x % 8 < 5
        for y in range(5, 29):
            if y == 5:
                c = 10
            elif y == 6:
                c = 12
            elif y in (7, 8):
                c = 4
            elif y == 9:
                c = 10
            elif y <= 16:
                c = 2 if x % 8 == 7 or y == 10 else 4  # walkway slabs
            elif y == 17:
                c = 12 if merlon else 2
            elif y <= 20:
                c = (4 if x % 8 < 4 else 10) if merlon else 2
            elif y <= 25:
                # the south face, in coursed blocks
                c = 1 if (y == 23 and x % 6 == 0) or (y == 25) else 2
                if y == 21:
                    c = 10
            elif y == 26:
                c = 1
            else:
                c = 10 if y == 27 else (2 if img[y][x] == 4 else img[y][x])
            img[y][x] = c
    return img


def tower(img, x0, x1, y0, y1):
    fill_rect(img, x0 + 2, y0 + 2, x1 + 2, y1 + 2, 1)  # shadow
    fill_rect(img, x0, y0, x1, y1, 4)
    fill_rect(img, x0, y0, x1, y0, 12)
    fill_rect(img, x0, y0, x0, y1, 12)
    fill_rect(img, x1, y0 + 1, x1, y1, 10)
    fill_rect(img, x0 + 1, y1, x1, y1, 10)
    fill_rect(img, x0 + 2, y0 + 2, x1 - 2, y1 - 6, 2)  # the roof, sunk behind its rim
    fill_rect(img, x0 + 3, y0 + 3, x1 - 2, y1 - 6, 4)
    fill_rect(img, x0 + 2, y1 - 4, x1 - 2, y1 - 2, 2)  # the front of the tower
    put(img, x0 + 4, y1 - 3, 13)  # a lamp


def rampart_gate(base):
    """The rampart with a gatehouse: two towers and a shut blast door between them. The
    ends match the plain rampart."""
    img = rampart(base)
    tower(img, 2, 11, 2, 27)
    tower(img, 20, 29, 2, 27)
    fill_rect(img, 12, 7, 19, 27, 1)
    fill_rect(img, 12, 7, 19, 7, 2)
    for y in range(9, 26, 3):
        fill_rect(img, 12, y, 19, y, 10)
    fill_rect(img, 12, 17, 19, 18, 14)  # the door's hazard bar, solid paint
    fill_rect(img, 15, 17, 16, 18, 1)
    return img


# ---------------------------------------------------------------- the slots


def tiles():
    rock = rock_tile()
    rock_b = copy(rock)
    for (cx, cy, r) in ((9.5, 10.5, 3.6), (21.5, 19.5, 4.4), (13.5, 24.5, 2.4), (24, 7, 2.2)):
        boulder(rock_b, cx, cy, r)
    slab = deck()
    names = [
        ("volcanic-basalt", rock),
        ("volcanic-basalt-boulders", rock_b),
        ("volcanic-lava-fork-n-e-s", lava_fork(rock)),
        ("volcanic-lava-ns", lava(rock, "ns")),
        ("volcanic-lava-ew", lava(rock, "ew")),
        ("volcanic-lava-bend-n-e", lava(rock, "ne")),
        ("volcanic-lava-bend-w-s", lava(rock, "sw")),
        ("volcanic-cliff-above-chasm", cliff_above_chasm(rock)),
        ("volcanic-chasm-above-ground", chasm_above_ground(rock)),
        ("fortress-deck", slab),
        ("fortress-deck-hatch", deck_hatch()),
        ("fortress-rampart-ew", rampart(slab)),
        ("fortress-rampart-gate", rampart_gate(slab)),
    ]
    return {FIRST_SLOT + i: tile for i, tile in enumerate(names)}

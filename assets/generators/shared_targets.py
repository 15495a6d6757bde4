"""The targets every world shares: single targets, the hangar, the reactor fortress, the gun
on a platform, the wrecked block and the landing pad.

Ten worlds show these tiles through their own palettes, and the ground of every world has
terrain colour 4 as its main mid value. So a target stands on a patch of plain colour 4
with a few specks and tufts of 2 and 12 set here and there, and reads as standing on the
ground of whichever world it is in: no pad, bevel or frame shows the square of its cell.
The objects keep the shared roles: a colour-0 outline, light from the top left, two or
three shades per material, their shadow in colour 1 down and to the right, their front
(guns, doors, slits) facing down the map, towards the player.
"""

import math

from artlib import (T, blank, put, fill_rect, line, outline, size, hash2, pnoise, split,
                    inside)
from make_ships import shade

GROUND, SPECK_DARK, SPECK_LIGHT = 4, 2, 12
SHADOW = 1

# Marks on the ground: 'c' is colour 12, '2' colour 2. A lit pebble, tufts, single specks.
MARKS = [
    ["c", "2"],
    ["c.", ".2"],
    [".c.", "2.2"],
    ["2"],
    ["c"],
    ["c2"],
    ["2.", ".2"],
]


def stamp(img, x, y, mark):
    for j, row in enumerate(mark):
        for i, ch in enumerate(row):
            if ch != ".":
                put(img, x + i, y + j, SPECK_LIGHT if ch == "c" else SPECK_DARK)


def ground(w, h, seed, count=None):
    """Plain colour 4 with a few marks, set one by one (never a dither pattern). They
    gather towards the rim, where the patch meets the world's own textured ground."""
    img = blank(w, h, GROUND)
    count = count if count is not None else w * h // 90
    placed = []
    i = 0
    while len(placed) < count and i < 60 * count:
        i += 1
        x = int(hash2(i, 1, seed) * (w - 2))
        y = int(hash2(i, 2, seed) * (h - 2))
        rim = min(x, y, w - 2 - x, h - 2 - y)
        if hash2(i, 3, seed) < min(rim, 12) / 15.0:
            continue
        if any(abs(x - px) < 5 and abs(y - py) < 5 for px, py in placed):
            continue
        placed.append((x, y))
        stamp(img, x, y, MARKS[int(hash2(i, 4, seed) * len(MARKS))])
    return img


def set_down(img, obj, dx=2, dy=2, shadow=SHADOW):
    """Outline the object, cast its shadow down and to the right, then set it on `img`."""
    o = outline(obj, 0)
    w, h = size(o)
    for y in range(h):
        for x in range(w):
            if o[y][x] is not T:
                put(img, x + dx, y + dy, shadow)
    for y in range(h):
        for x in range(w):
            if o[y][x] is not T:
                img[y][x] = o[y][x]
    return img


def in_ellipse(img, cx, cy, rx, ry):
    """Every pixel of img inside the ellipse: x, y, the offset (nx, ny) from the centre in
    radii, and d, the square of the distance in radii (0 at the centre, 1 on the rim)."""
    w, h = size(img)
    for y in range(h):
        for x in range(w):
            nx, ny = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            d = nx * nx + ny * ny
            if d <= 1:
                yield x, y, nx, ny, d


def dome(img, cx, cy, rx, ry, light, mid, dark, cut=0.3):
    """A rounded shape in three bands, lit from the top left."""
    for x, y, nx, ny, d in in_ellipse(img, cx, cy, rx, ry):
        lit = -(nx + ny) / 1.414 + 0.3 * (1 - d)
        img[y][x] = light if lit > cut else (mid if lit > -0.3 else dark)
    return img


def flat(img, cx, cy, rx, ry, light, mid, dark, rim=1.0):
    """A flat round top: a lit rim at the top left, a dark rim at the bottom right."""
    for x, y, nx, ny, d in in_ellipse(img, cx, cy, rx, ry):
        edge = (1 - math.sqrt(d)) * min(rx, ry)
        if edge < rim:
            img[y][x] = light if nx + ny < -0.2 else (dark if nx + ny > 0.2 else mid)
        else:
            img[y][x] = mid
    return img


def box(img, x0, y0, x1, y1, light, mid, dark):
    """A flat roof or plate: lit top and left edges, dark bottom and right edges."""
    fill_rect(img, x0, y0, x1, y1, mid)
    fill_rect(img, x0, y0, x1, y0, light)
    fill_rect(img, x0, y0, x0, y1, light)
    fill_rect(img, x0, y1, x1, y1, dark)
    fill_rect(img, x1, y0, x1, y1, dark)
    return img


# ---------------------------------------------------------------- single targets


def bunker():
    img = ground(32, 32, 601)
    m = blank(32, 32)
    dome(m, 16, 15, 11.5, 9, 8, 6, 11, 0.5)
    # the roof slab and its hatch
    flat(m, 15, 12.5, 6.5, 4.5, 8, 6, 6)
    flat(m, 13.5, 12, 2, 1.6, 11, 11, 1)
    put(m, 13, 11, 6)
    # the gun slit, facing down, with the lit lip under it
    for x, y, nx, ny, d in in_ellipse(m, 16, 15, 11.5, 9):
        if abs(nx) < 0.62:
            if 0.5 < ny < 0.74:
                m[y][x] = 0
            elif 0.74 <= ny < 0.86:
                m[y][x] = 8
    fill_rect(m, 15, 22, 16, 24, 11)  # a barrel in the slit
    put(m, 15, 22, 6)
    put(m, 15, 24, 0)
    put(m, 16, 24, 0)
    put(m, 21, 9, 13)  # a lamp on the roof
    return set_down(img, m)


def tank():
    img = ground(32, 32, 602)
    m = blank(32, 32)
    for x0 in (6, 21):
        fill_rect(m, x0, 3, x0 + 4, 25, 11)
        for y in range(3, 26):
            if y % 3 == 1:
                fill_rect(m, x0, y, x0 + 4, y, 1)
            put(m, x0, y, 6 if y % 3 != 1 else 11)
    box(m, 10, 5, 21, 24, 8, 6, 11)
    for y in (7, 9):  # engine grille at the back
        fill_rect(m, 12, y, 19, y, 11)
    fill_rect(m, 12, 22, 13, 23, 13)  # a red mark on the bow
    flat(m, 16, 14, 5.8, 5.8, 8, 6, 11)
    flat(m, 14.5, 12.5, 1.6, 1.6, 11, 11, 1)
    put(m, 14, 12, 8)
    fill_rect(m, 15, 19, 15, 26, 8)  # the gun, pointing down the map
    fill_rect(m, 16, 19, 16, 26, 11)
    fill_rect(m, 14, 26, 17, 27, 6)
    fill_rect(m, 14, 27, 17, 27, 11)
    return set_down(img, m)


def launcher_site():
    """A radar dish guiding a rack of two missiles: the site the aimed missiles come from."""
    img = ground(32, 32, 603)
    # a cable from the dish to the rack
    for x in range(12, 18):
        put(img, x, 22 + (x - 12) // 3, SPECK_DARK)
    m = blank(32, 32)
    # the launch rack: a dark frame, two missiles nosed down the map
    box(m, 18, 9, 27, 27, 6, 11, 1)
    for mx in (20, 24):
        fill_rect(m, mx - 1, 11, mx + 3, 12, 6)  # fins
        fill_rect(m, mx - 1, 11, mx - 1, 12, 8)
        fill_rect(m, mx, 11, mx, 24, 7)
        fill_rect(m, mx + 1, 11, mx + 1, 24, 8)
        fill_rect(m, mx + 2, 11, mx + 2, 24, 6)
        fill_rect(m, mx, 24, mx + 2, 25, 13)
        put(m, mx, 24, 15)
        put(m, mx + 1, 26, 13)
        put(m, mx, 26, 1)
        put(m, mx + 2, 26, 1)
    # the dish on its pedestal
    d = blank(32, 32)
    fill_rect(d, 9, 14, 14, 21, 11)
    for x, y, nx, ny, r in in_ellipse(d, 11.5, 11, 9, 8.5):
        s = nx + ny
        if r > 0.8:
            d[y][x] = 7 if s < -0.5 else (8 if s < 0.5 else 6)
        else:
            # the bowl: its far wall catches the light, its near wall is in shade
            d[y][x] = 8 if s > 0.2 else 6
            if 0.3 < r < 0.4 and s > -0.6:
                d[y][x] = 6 if s > 0.2 else 11
    for ex, ey in ((4, 8), (17, 6), (10, 18)):
        line(d, ex, ey, 11, 11, 11)
    fill_rect(d, 10, 10, 12, 12, 6)
    put(d, 10, 10, 7)
    put(d, 12, 12, 11)
    put(d, 11, 11, 14)
    for y in range(32):
        for x in range(32):
            if d[y][x] is not T:
                m[y][x] = d[y][x]
    return set_down(img, m)


def turret():
    img = ground(32, 32, 604)
    m = blank(32, 32)
    flat(m, 16, 14, 11.5, 11, 6, 11, 1, 1.3)
    for a in range(8):  # bolts round the ring
        x = 16 + 9.3 * math.cos(a * math.pi / 4 + 0.39)
        y = 14 + 8.9 * math.sin(a * math.pi / 4 + 0.39)
        put(m, int(x), int(y), 6 if a in (3, 4, 5, 6) else 1)
    for x, y in ((16, 4), (6, 14), (25, 14)):
        put(m, x, y, 13)
    dome(m, 16, 13, 7, 6.5, 8, 6, 11, 0.45)
    put(m, 13, 10, 7)
    for bx in (13, 18):  # twin barrels, down the map
        fill_rect(m, bx, 18, bx, 27, 8)
        fill_rect(m, bx + 1, 18, bx + 1, 27, 11)
        fill_rect(m, bx, 18, bx + 1, 19, 6)
        put(m, bx, 27, 6)
    return set_down(img, m)


def fuel_tank():
    img = ground(32, 32, 605)
    m = blank(32, 32)
    # a small tank beside the big one, and the pipe between them
    flat(m, 24, 24.5, 3.9, 3.8, 7, 14, 15, 1.2)
    put(m, 23, 23, 7)
    fill_rect(m, 20, 20, 23, 21, 6)
    fill_rect(m, 20, 21, 23, 21, 11)
    # the big tank: a round roof with a seam round it and a hatch at the top
    flat(m, 14, 13, 11, 10.5, 7, 14, 15, 1.5)
    for x, y, nx, ny, d in in_ellipse(m, 14, 13, 11, 10.5):
        if 0.3 < d < 0.42:
            m[y][x] = 7 if nx + ny < -0.1 else 15
        elif d < 0.3 and nx + ny < -0.55:
            m[y][x] = 7
    flat(m, 14, 13, 2.5, 2.5, 8, 6, 11)
    put(m, 6, 8, 7)
    put(m, 7, 7, 7)
    # a ladder down the right side, to the ground
    for y in range(9, 20):
        put(m, 25, y, 7 if y % 2 else 1)
        put(m, 26, y, 11 if y % 2 else 1)
    return set_down(img, m)


def generator():
    img = ground(32, 32, 606)
    m = blank(32, 32)
    box(m, 4, 5, 27, 22, 8, 6, 11)
    fill_rect(m, 5, 23, 26, 26, 11)  # the front wall, facing down
    fill_rect(m, 5, 26, 26, 26, 1)
    for x in range(7, 25, 3):
        fill_rect(m, x, 23, x, 25, 1)  # vents
    for cx in (10.5, 21.5):
        flat(m, cx, 13, 4.6, 4.6, 6, 11, 1)
        flat(m, cx, 13, 2.2, 2.2, 7, 14, 15)
    for x, y in ((14, 12), (15, 14), (16, 12), (17, 14)):  # the spark between the coils
        put(m, x, y, 7 if x % 2 else 14)
    put(m, 6, 7, 13)
    put(m, 25, 7, 13)
    fill_rect(m, 8, 19, 23, 19, 11)
    return set_down(img, m)


# ---------------------------------------------------------------- buildings across cells


def hangar():
    w, h = 64, 64
    img = ground(w, h, 611)
    m = blank(w, h)
    x0, x1, y0, y1 = 5, 57, 4, 47
    # a vaulted roof, its ridge running down the map: the left slope in the light
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            t = (x - x0) / float(x1 - x0)
            c = 8 if t < 0.16 else (6 if t < 0.7 else (11 if t < 0.94 else 1))
            if 0.08 < t < 0.13:
                c = 7
            if (y - y0) % 8 == 7:
                c = {7: 8, 8: 6, 6: 11, 11: 1, 1: 0}[c]
            m[y][x] = c
    for x in range(x0, x1 + 1):
        m[y0][x] = 7 if x < 40 else m[y0][x]
    for x in range(x0 + 6, x1 - 5, 12):  # roof lights
        put(m, x, y0 + 2, 14)
    # the front wall and its doors, open a crack
    fill_rect(m, x0, y1 + 1, x1, y1 + 9, 11)
    fill_rect(m, x0, y1 + 1, x1, y1 + 1, 6)
    for x in range(x0 + 6, x1 - 5):
        for y in range(y1 + 2, y1 + 10):
            m[y][x] = 6 if (x - x0) % 7 == 0 else 11
    fill_rect(m, 29, y1 + 2, 33, y1 + 9, 0)
    fill_rect(m, x0, y1 + 9, x1, y1 + 9, 1)
    put(m, x0 + 3, y1 + 4, 13)
    put(m, x1 - 3, y1 + 4, 13)
    set_down(img, m, 3, 3)
    # the apron's warning line on the ground before the doors
    for x in range(x0 + 6, x1 - 5):
        if (x // 2) % 2 == 0:
            put(img, x, y1 + 13, 14)
        else:
            put(img, x, y1 + 13, 0)
    return img


def on_top(img, part):
    """Paste a part with its own outline, so it stands out from what it sits on."""
    o = outline(part, 0)
    w, h = size(o)
    for y in range(h):
        for x in range(w):
            if o[y][x] is not T:
                img[y][x] = o[y][x]
    return img


def reactor():
    w, h = 96, 64
    img = ground(w, h, 612)
    m = blank(w, h)
    x0, x1, y0, y1 = 4, 89, 4, 53
    # the outer wall round a yard of dark plates
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = min(x - x0, x1 - x, y - y0, y1 - y)
            m[y][x] = "m" if edge < 5 else (1 if (x % 16 == 0 or y % 16 == 0) else 11)
    m = shade(m)
    for x in range(x0 + 5, x1 - 4):  # the inner faces of the wall
        m[y0 + 5][x] = 1
        m[y1 - 5][x] = 8
    for y in range(y0 + 5, y1 - 4):
        m[y][x0 + 5] = 1
        m[y][x1 - 5] = 8
    # the wall's front face, with the gate
    fill_rect(m, x0, y1 + 1, x1, y1 + 4, 11)
    fill_rect(m, x0, y1 + 4, x1, y1 + 4, 1)
    for x in range(x0 + 2, x1 - 1, 4):
        put(m, x, y1 + 2, 1)
    fill_rect(m, 44, y1 - 5, 52, y1 + 4, 0)
    put(m, 43, y1 + 1, 14)
    put(m, 53, y1 + 1, 14)
    # pipes from the core to two cooling towers
    p = blank(w, h)
    for py in (28, 34):
        fill_rect(p, 22, py, 74, py, 8)
        fill_rect(p, 22, py + 1, 74, py + 1, 6)
        fill_rect(p, 22, py + 2, 74, py + 2, 11)
    on_top(m, p)
    for cx in (21, 75):
        t = blank(w, h)
        flat(t, cx, 31, 9, 9, 8, 6, 11, 2.2)
        flat(t, cx, 31, 6.5, 6.5, 1, 1, 0)
        put(t, cx - 3, 29, 10)
        put(t, cx + 1, 32, 10)
        on_top(m, t)
    # the reactor dome, its glowing core showing through the top
    d = blank(w, h)
    dome(d, 48, 30, 14, 13, 8, 6, 11)
    for y in range(h):
        for x in range(w):
            dx, dy = x + 0.5 - 48, y + 0.5 - 30
            r = math.hypot(dx, dy)
            if r < 7.5:
                petal = int((math.atan2(dy, dx) + 4) * 2.6) % 2
                d[y][x] = 7 if r < 2.5 else (14 if r < 4.6 else (15 if petal else 3))
            elif r < 8.7:
                d[y][x] = 1 if dx + dy < 0 else 8
    on_top(m, d)
    # corner towers with a gun port and a lamp
    for cx, cy in ((x0 + 5.5, y0 + 5.5), (x1 - 4.5, y0 + 5.5), (x0 + 5.5, y1 - 4.5),
                   (x1 - 4.5, y1 - 4.5)):
        t = blank(w, h)
        dome(t, cx, cy, 5.5, 5.5, 8, 6, 11, 0.45)
        cx, cy = int(cx), int(cy)
        put(t, cx - 2, cy - 2, 7)
        fill_rect(t, cx, cy + 2, cx, cy + 3, 0)
        put(t, cx + 2, cy - 2, 13)
        on_top(m, t)
    return set_down(img, m, 3, 3)


# ---------------------------------------------------------------- the gun on a platform


def platform_gun():
    """A twin gun on a deck held up by a girder tower, for guns over chasms, sea and space:
    what is open stays transparent, so the stars show through."""
    m = blank(32, 32)
    # the tower under the deck: two legs closing in as they go down into the dark
    for y in range(21, 32):
        inset = (y - 21) // 3
        far = y >= 27
        for lx in (5 + inset, 25 - inset):
            m[y][lx] = 6 if far else 8
            m[y][lx + 1] = 11 if far else 6
    for ya, yb in ((21, 26), (26, 31)):
        ia, ib = (ya - 21) // 3, (yb - 21) // 3
        c = 6 if ya < 26 else 11
        line(m, 7 + ia, ya, 24 - ib, yb, c)
        line(m, 24 - ia, ya, 7 + ib, yb, c)
    # the deck: an octagon of plates; its front face carries a warning stripe
    for y in range(1, 20):
        for x in range(1, 31):
            if min(x - 1 + y - 1, 30 - x + y - 1, x - 1 + 19 - y, 30 - x + 19 - y) < 4:
                continue
            m[y][x] = "m"
    for y in range(1, 20):
        for x in range(1, 31):
            if m[y][x] == "m" and y == 19:
                for k, c in ((1, "f"), (2, "f"), (3, 1)):
                    m[y + k][x] = c
    deck = shade([[p if p != "f" else 0 for p in row] for row in m])
    for y in range(20, 22):
        for x in range(32):
            if m[y][x] == "f":
                deck[y][x] = 14 if ((x + y) // 2) % 2 else 0
    for y in range(2, 19):
        for x in range(2, 30):
            if deck[y][x] == 6 and (x in (7, 24) or y == 10):
                deck[y][x] = 11  # seams between the plates
            if deck[y][x] == 6 and (x, y) in ((4, 5), (27, 5), (4, 15), (27, 15)):
                deck[y][x] = 8
    m = deck
    # the gun, with its shadow on the deck
    g = blank(32, 32)
    flat(g, 16, 10, 6.5, 6, 6, 11, 1, 1.3)
    dome(g, 16, 9.5, 4.2, 4, 8, 6, 11, 0.45)
    put(g, 14, 7, 7)
    put(g, 16, 4, 13)
    for bx in (13, 18):
        fill_rect(g, bx, 13, bx, 25, 8)
        fill_rect(g, bx + 1, 13, bx + 1, 25, 11)
        put(g, bx, 25, 6)
    g = outline(g, 0)
    for y in range(32):
        for x in range(30):
            if g[y][x] is not T and y + 2 < 19 and m[y + 2][x + 2] not in (T, 0):
                m[y + 2][x + 2] = SHADOW
    for y in range(32):
        for x in range(32):
            if g[y][x] is not T:
                m[y][x] = g[y][x]
    return outline(m, 0)


# ---------------------------------------------------------------- the wreck and the pad


# What a wreck may leave showing of the block it is drawn over: ground, shade and black.
RUIN_SHOWS = {T, 0, 1, 10, 11, SPECK_DARK, GROUND, SPECK_LIGHT}

# The pieces of the broken slab, off the middle of the cell and of different sizes, so that
# the cells of a wrecked building do not read as one crater repeated. Two of them run out
# of the cell on opposite edges at the same rows (and columns), so side by side they join
# into one floor broken across the seams rather than a grid of pits.
SLABS = [
    [(0, 6), (7, 2), (18, 4), (17, 12), (9, 17), (0, 14)],
    [(22, 3), (31, 6), (31, 14), (27, 18), (19, 15), (20, 9)],
    [(5, 21), (11, 19), (23, 22), (21, 31), (11, 31), (7, 28)],
]


def wreck():
    """A broken slab in a scorched pit. Where the cell's corners were ground under every
    target, the wreck leaves them see-through: a wrecked target keeps the ground round it,
    and a wrecked gun over black keeps the black (and its stars). Between the slabs the pit
    is black, the girders that held the slab stick out of it, and what runs out of an edge
    comes back in on the opposite one."""
    img = blank(32, 32)
    # the pit: black, ragged, reaching every edge but the corners
    for y in range(32):
        for x in range(32):
            corner = min(x + y, 31 - x + y, x + 31 - y, 62 - x - y)
            rag = pnoise(x, y, 4, 641)
            if corner < 4 + 3 * rag:
                continue
            img[y][x] = 1 if 0.45 < rag < 0.6 else 0
    # the slabs, flat, each tipped a little: lit from the top left, scorched in places
    for k, poly in enumerate(SLABS):
        m = blank(32, 32)
        for y in range(32):
            for x in range(32):
                if inside(x + 0.5, y + 0.5, poly):
                    m[y][x] = "m"
        s = shade(m)
        for y in range(32):
            for x in range(32):
                if s[y][x] is T:
                    continue
                # charred: the lit edges keep their light, the body is dark, with a few
                # patches where the metal's own colour shows through the soot. A wreck
                # never wears the targets' metal, which the EGA path shows cyan
                c = s[y][x]
                if c == 6:
                    c = 1 if pnoise(x, y, 8, 651 + k) > 0.68 else 11
                    if pnoise(x, y, 4, 657) > 0.75:
                        c = 2
                img[y][x] = c
    # cracks and the seams of the slab's plates
    for a, b in (((10, 3), (12, 14)), ((25, 5), (23, 16)), ((14, 20), (16, 30))):
        line(img, a[0], a[1], b[0], b[1], 0)
    # girders: stubs out of the pit over the slabs' edges, bent where they broke; each
    # one that leaves an edge meets its twin on the facing edge of the next wreck
    for pts in (((0, 17), (4, 17), (7, 15)), ((31, 17), (28, 18), (25, 20)), ((19, 0), (19, 5)),
                ((19, 31), (19, 29)), ((25, 27), (29, 24)), ((3, 26), (6, 23))):
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            line(img, ax + 1, ay + 1, bx + 1, by + 1, 0)
            line(img, ax, ay, bx, by, 8)
        put(img, pts[-1][0], pts[-1][1], 12)
    # rubble in the pit and the last embers
    for x, y, c in ((3, 24, 12), (4, 24, 2), (28, 21, 12), (28, 22, 2), (19, 17, 12),
                    (5, 19, 4), (26, 29, 12), (15, 3, 4)):
        put(img, x, y, c)
    for x, y, c in ((5, 9, 15), (6, 9, 13), (27, 10, 14), (28, 10, 15), (18, 25, 13),
                    (19, 25, 15), (20, 18, 13)):
        put(img, x, y, c)
    return img


def landing_pad():
    """The start cell: a concrete slab with an H in a hazard ring. Its corners are cut, so
    the ground shows there and the slab sits on the world like the targets do."""
    img = ground(32, 32, 631, 4)
    m = blank(32, 32)
    for y in range(2, 29):
        for x in range(2, 29):
            if min(x - 2 + y - 2, 28 - x + y - 2, x - 2 + 28 - y, 28 - x + 28 - y) < 5:
                continue
            m[y][x] = "m"
    slab = shade(m)
    for y in range(32):
        for x in range(32):
            if slab[y][x] == 6 and (x in (7, 23) or y in (7, 23)):
                slab[y][x] = 11  # seams between the slabs
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 15.5, y + 0.5 - 15.5
            r = math.hypot(dx, dy)
            if 9.3 < r < 11.6:
                slab[y][x] = 14 if int((math.atan2(dy, dx) + 4) * 2.55) % 2 else 0
            elif r <= 9.3:
                slab[y][x] = 6
    # the slab in the terrain's light shade: a start cell, neither a target's metal nor
    # the ground's texture
    slab = [[12 if p == 6 else p for p in row] for row in slab]
    fill_rect(slab, 11, 10, 12, 21, 7)
    fill_rect(slab, 18, 10, 19, 21, 7)
    fill_rect(slab, 13, 15, 17, 16, 7)
    for x, y in ((7, 3), (23, 3), (3, 7), (27, 7), (3, 23), (27, 23), (7, 27), (23, 27)):
        put(slab, x, y, 14)  # landing lights along the cut corners
    return set_down(img, slab, 1, 1)


def ready_to_fall(img, ruin):
    """A building drawn whole has its roof where the wreck's see-through corners will lie
    at the seams of its cells: there it gets a round vent, dark, so that what shows of it
    among the ruins is a burnt hole in the roof, never a lit roof."""
    w, h = size(img)
    for cy in range(0, h + 1, 32):
        for cx in range(0, w + 1, 32):
            near = [(x, y) for y in range(max(0, cy - 8), min(h, cy + 8))
                    for x in range(max(0, cx - 8), min(w, cx + 8))
                    if ruin[y % 32][x % 32] is T and img[y][x] not in RUIN_SHOWS]
            if not near:
                continue
            vent = blank(w, h)
            flat(vent, cx, cy, 5.5, 5.5, 11, 1, 0, 1.2)
            for x in range(cx - 3, cx + 4, 2):
                fill_rect(vent, x, cy - 3, x, cy + 3, 0)
            for x, y in near:
                vent[y][x] = vent[y][x] if vent[y][x] is not T else 1
            for y in range(h):
                for x in range(w):
                    if vent[y][x] is not T and img[y][x] not in RUIN_SHOWS:
                        img[y][x] = vent[y][x]
    return img


def rim(img):
    w, h = size(img)
    return [img[y][x] for y in range(h) for x in range(w) if x in (0, w - 1) or y in (0, h - 1)]


def check(out):
    """What the map relies on: a target's outline, shadow or roof never reaches the rim of
    its cell (or of its building), so it meets the ground round it without a cut; the
    wreck and the pad are opaque, so nothing under them shows; the platform leaves black
    round its tower for the stars; the wreck leaves nothing of any target showing but
    ground, shade and black."""
    plain = {GROUND, SPECK_DARK, SPECK_LIGHT}
    for i in list(range(133, 139)) + [152]:
        name, img = out[i]
        assert all(p is not T for row in img for p in row), name
        assert set(rim(img)) <= plain, name
    for first, cols, rows in ((139, 2, 2), (143, 3, 2)):
        whole = blank(32 * cols, 32 * rows)
        for k in range(cols * rows):
            r, c = divmod(k, cols)
            for y in range(32):
                whole[r * 32 + y][c * 32:c * 32 + 32] = out[first + k][1][y]
        assert set(rim(whole)) <= plain, out[first][0]
    gun = out[150][1]
    assert gun[31][0] is T and gun[31][31] is T and gun[0][0] is T
    ruin = out[151][1]
    for i in list(range(133, 149)) + [150]:
        name, img = out[i]
        shows = [(x, y, img[y][x]) for y in range(32) for x in range(32)
                 if ruin[y][x] is T and img[y][x] not in RUIN_SHOWS]
        assert not shows, (name, shows[:12])


def tiles():
    out = {}
    singles = [("target-bunker", bunker()), ("target-tank", tank()),
               ("target-launcher-radar", launcher_site()), ("target-turret", turret()),
               ("target-fuel-tank", fuel_tank()), ("target-generator", generator())]
    ruin = wreck()
    for i, t in enumerate(singles + split(ready_to_fall(hangar(), ruin), "hangar", 2, 2) +
                          split(ready_to_fall(reactor(), ruin), "reactor", 3, 2)):
        out[133 + i] = t
    out[150] = ("target-platform-gun", platform_gun())
    out[151] = ("wrecked-block", ruin)
    out[152] = ("landing-pad", landing_pad())
    check(out)
    return out

"""Tiles of the green worlds: grassland (mission 1), forest (mission 2) and the islands of
the night sea (mission 4), in blocks slots 0-18.

The ground tiles are drawn in the terrain roles 2, 4 and 12 only, so the grass of the
valley is the sand of the islands under the night-sea palette. Every ground tile keeps the
same texture in a band along its edges and varies only inside, so variants join in any
order without showing the 32-pixel grid. Rivers, roads and trails meet the tile edges
centred on pixel 16 and leave them straight, so every piece of a kind joins every other.
Tree crowns either stay whole inside a tile or sit on fixed places astride the edges that
every forest tile shares, so no crown is cut flat where two forest tiles meet.
"""

import math

from artlib import (T, CORNERS, blank, put, fill_rect, pnoise, fractal, dither, hash2, poly_dist,
                    bend, draw_path)

TAU = 2 * math.pi

# ---------------------------------------------------------------- ground


def smoothstep(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def edge_weight(x, y):
    """0 on the tile's rim, 1 well inside: how much a variant may differ there."""
    d = min(x + 0.5, 31.5 - x, y + 0.5, 31.5 - y)
    return smoothstep((d - 2.0) / 8.0)


def field(x, y, variant):
    """The ground's value 0..1. The fine grain is the same in every variant; a variant
    adds broad patches inside the tile only, so its rim joins any other variant."""
    grain = fractal(x, y, 601, (8, 4), (0.55, 0.45))
    if not variant:
        return grain
    own = pnoise(x, y, 16, 601 + 37 * variant) - 0.5
    return grain + 0.55 * own * edge_weight(x, y)


def meadow(variant=0):
    """Grass (or sand): the mid shade dominant, a fine grain of the dark and light shade,
    so shots and targets stand out; tufts keep the detail small and low in contrast."""
    img = blank(32, 32, 4)
    for y in range(32):
        for x in range(32):
            v = field(x, y, variant)
            c = 4
            if v < 0.34:
                c = dither((v - 0.27) / 0.07, x, y, [2, 4], 0.8)
            elif v > 0.68:
                c = dither((v - 0.68) / 0.08, x, y, [4, 12], 0.8)
            img[y][x] = c
    # tufts: a lit blade over a shaded root, placed by hash so no lattice shows
    for y in range(32):
        for x in range(32):
            h = hash2(x, y, 611)
            if h > 0.975 and img[y][x] == 4:
                img[y][x] = 12
                if y + 1 < 32:
                    img[y + 1][x] = 2
            elif h < 0.02 and img[y][x] == 4:
                img[y][x] = 2
    # the darkest grain in the dark detail colour, which the EGA path shows black: there
    # the three terrain shades are one grey, and this is what keeps the ground's texture
    for y in range(32):
        for x in range(32):
            if img[y][x] == 2 and hash2(x, y, 615) > 0.45:
                img[y][x] = 10
    return img


# ---------------------------------------------------------------- trees


def crown(img, cx, cy, r, seed, shades=(10, 2, 4, 12), wrap=False, shadow=1):
    """One leafy crown lit from the top left, with its shadow cast down-right. With wrap
    the crown is also drawn a tile away on each side, for crowns astride an edge."""
    rim, body, lit, hi = shades
    offs = (-32, 0, 32) if wrap else (0,)
    ph1, ph2 = hash2(seed, 1, 621) * TAU, hash2(seed, 2, 621) * TAU

    def radius(a):
        return r * (1 + 0.10 * math.sin(5 * a + ph1) + 0.06 * math.sin(9 * a + ph2))

    for pass_shadow in (True, False):
        for y in range(32):
            for x in range(32):
                for ox in offs:
                    for oy in offs:
                        sx = 2.0 if pass_shadow else 0.0
                        dx = x + 0.5 - (cx + ox + sx)
                        dy = y + 0.5 - (cy + oy + sx)
                        d = math.hypot(dx, dy)
                        if d > radius(math.atan2(dy, dx)):
                            continue
                        if pass_shadow:
                            if shadow is not None:
                                img[y][x] = shadow
                            continue
                        rr = radius(math.atan2(dy, dx))
                        lit_v = -(dx + dy) / (rr * 1.414)
                        # leaf clumps: small bumps of light and shade inside the crown
                        clump = pnoise(x - ox, y - oy, 4, seed) - 0.5
                        v = lit_v + 0.55 * clump
                        if d > rr - 1.0 and lit_v < 0.1:
                            c = rim
                        elif v > 0.55:
                            c = hi
                        elif v > 0.0:
                            c = lit
                        elif v > -0.55:
                            c = body
                        else:
                            c = rim
                        img[y][x] = c
    return img


def copse():
    """A stand of trees on the meadow, every crown inside the tile."""
    img = meadow(3)
    trees = [(11.5, 12.0, 6.2, 1), (21.0, 10.5, 5.0, 2), (17.5, 20.5, 6.5, 3),
             (8.0, 22.5, 4.0, 4), (25.0, 22.0, 3.6, 5)]
    for (cx, cy, r, s) in trees:
        crown(img, cx, cy, r, 640 + s)
    return img


# Crowns astride the edges, the same in every forest tile: corners, and the middle of the
# left and right edges. Top and bottom edges carry none at their middle, where trails
# cross, so a trail piece joins the canopy above and below it too.
EDGE_CROWNS = [(0.0, 0.0, 6.8, 1), (0.0, 16.5, 5.6, 2), (16.0, 0.0, 5.0, 3)]


def forest_floor(x, y):
    return dither(pnoise(x, y, 8, 661) * 0.7 + 0.1, x, y, [1, 10], 0.8)


def canopy(inner, floor=None, skip_top=False):
    img = [[forest_floor(x, y) for x in range(32)] for y in range(32)]
    if floor is not None:
        for y in range(32):
            for x in range(32):
                if floor[y][x] is not None:
                    img[y][x] = floor[y][x]
    for (cx, cy, r, s) in inner:
        crown(img, cx, cy, r, 670 + s)
    for (cx, cy, r, s) in EDGE_CROWNS:
        if skip_top and cy == 0.0 and cx == 16.0:
            continue
        crown(img, cx, cy, r, 650 + s, wrap=True)
    return img


CANOPY_A = [(9.5, 9.0, 5.6, 1), (24.0, 8.5, 5.4, 2), (15.5, 17.5, 6.4, 3),
            (7.5, 25.0, 5.2, 4), (24.5, 24.5, 5.8, 5)]
CANOPY_B = [(8.5, 8.0, 4.6, 6), (22.5, 9.5, 6.2, 7), (10.5, 18.5, 5.0, 8),
            (20.0, 21.5, 4.4, 9), (26.0, 17.0, 3.8, 10), (14.5, 26.0, 4.8, 11),
            (25.5, 26.5, 3.6, 12)]


def clearing():
    """A glade: the meadow inside a ring of the shared edge crowns, a bush or two."""
    floor = meadow(5)
    # the floor darkens under the trees round the glade
    for y in range(32):
        for x in range(32):
            if edge_weight(x, y) < 0.15:
                floor[y][x] = forest_floor(x, y)
            elif edge_weight(x, y) < 0.35 and floor[y][x] == 12:
                floor[y][x] = 4
    img = canopy([], floor)
    crown(img, 23.5, 22.0, 3.2, 690)
    return img


def trail_ns():
    """A forest trail: the canopy parts over a dirt track in the middle of the tile."""
    pts = centreline("ns", 1.2)
    floor = blank(32, 32)
    for y in range(32):
        for x in range(32):
            d = poly_dist(x + 0.5, y + 0.5, pts)
            g = poly_dist(x + 1.2, y + 1.2, pts) - poly_dist(x - 0.2, y - 0.2, pts)
            if d < 4.8:
                c = 12 if pnoise(x, y, 4, 681) > 0.22 else 4
                if abs(d - 2.6) < 0.5 and hash2(x, y // 3, 683) > 0.6:
                    c = 10
                floor[y][x] = c
            elif d < 5.8:
                floor[y][x] = 10 if g < 0 else 12
            elif d < 8.5:
                floor[y][x] = dither(0.35 + 0.4 * pnoise(x, y, 4, 685), x, y, [2, 4], 0.8)
    inner = [(5.0, 8.5, 3.0, 13), (27.5, 25.0, 3.0, 14), (27.0, 8.0, 2.8, 15),
             (4.5, 26.0, 2.8, 16)]
    return canopy(inner, floor, skip_top=True)


# The halves of the edge crowns, by the edge they sit astride: a trail that crosses an
# edge clears the crown half on each side of it, so the two tiles still join.
EDGE_MIDDLES = {(16.0, 0.0): "n", (16.0, 32.0): "s", (0.0, 16.5): "w", (32.0, 16.5): "e"}


def trail_tile(kinds, crossed):
    """A trail that bends or forks: the floor is cleared along every arm, the crowns kept
    off it, and the edge crowns astride the edges it crosses left out."""
    lines = [centreline(kind, 1.2) for kind in kinds]

    def dist(px, py):
        return min(poly_dist(px, py, pts) for pts in lines)

    floor = blank(32, 32)
    for y in range(32):
        for x in range(32):
            d = dist(x + 0.5, y + 0.5)
            g = dist(x + 1.2, y + 1.2) - dist(x - 0.2, y - 0.2)
            if d < 4.8:
                c = 12 if pnoise(x, y, 4, 681) > 0.22 else 4
                if abs(d - 2.6) < 0.5 and hash2(x, y // 3, 683) > 0.6:
                    c = 10
                floor[y][x] = c
            elif d < 5.8:
                floor[y][x] = 10 if g < 0 else 12
            elif d < 8.5:
                floor[y][x] = dither(0.35 + 0.4 * pnoise(x, y, 4, 685), x, y, [2, 4], 0.8)
    img = [[forest_floor(x, y) if floor[y][x] is None else floor[y][x] for x in range(32)]
           for y in range(32)]
    inner = [(cx, cy, r, 20 + i) for i, (cx, cy, r, _) in enumerate(CANOPY_A + CANOPY_B)
             if dist(cx, cy) > r + 6.5]
    kept = []
    for t in inner:  # crowns that would overlap a kept one give way
        if all((t[0] - k[0]) ** 2 + (t[1] - k[1]) ** 2 > (t[2] + k[2] - 1.5) ** 2 for k in kept):
            kept.append(t)
    for (cx, cy, r, s) in kept:
        crown(img, cx, cy, min(r, dist(cx, cy) - 6.0), 670 + s)
    for (cx, cy, r, s) in EDGE_CROWNS:
        for ox in (-32, 0, 32):
            for oy in (-32, 0, 32):
                edge = EDGE_MIDDLES.get((cx + ox, cy + oy))
                if edge is not None and edge in crossed:
                    continue
                crown(img, cx + ox, cy + oy, r, 650 + s)
    return img


# ---------------------------------------------------------------- paths


def centreline(kind, wobble=1.5):
    """A path's centre: it crosses the tile edges at pixel 16, square to the edge, so any
    two pieces of one kind join without a kink."""
    def off(t):  # 0 and flat at both ends
        return wobble * (math.sin(TAU * t) - 0.5 * math.sin(2 * TAU * t)) / 1.3

    if kind == "ns":
        return [(16 + off(y / 32.0), y) for y in range(-6, 39)]
    if kind == "ew":
        return [(x, 16 - off(x / 32.0)) for x in range(-6, 39)]
    return bend(CORNERS[kind], 6)


def path_tile(base, kind, style, hw, wobble=1.5):
    return draw_path(base, centreline(kind, wobble), style, hw)


RIVER_HW = 5.5  # 11 pixels of water between the banks


def river_style(x, y, d, g, hw, under):
    if d < hw - 1.3:
        # ripples: short dashes along the flow, few and small
        if d < hw - 2.5 and hash2(x // 3, y, 703) > 0.93:
            return 8
        return 9
    if d < hw:
        return 1 if g < 0 else 9  # the near bank shades the water under it
    if d < hw + 1.4:
        return 10 if g < 0 else 12  # the bank: shaded on the top left, lit on the far side
    if d < hw + 2.2 and g < 0 and (x + y) % 2 == 0:
        return 2
    return None


def bridge():
    """The track carried over the river on a plank deck with rails; its piers stand in the
    water and it throws a shadow on the downstream side."""
    import world_dry_cold
    under = path_tile(meadow(), "ew", river_style, RIVER_HW)
    img = world_dry_cold.track(under, "ns")
    wet = [any(under[y][x] in (9, 8, 1) for x in range(13, 19)) for y in range(32)]
    rows = [y for y in range(32) if wet[y]]
    y0, y1 = rows[0] - 2, rows[-1] + 2
    for y in range(y0, y1 + 1):
        for x in range(10, 22):
            if x == 10:
                c = 12  # lit rail
            elif x == 21:
                c = 1  # shaded rail
            elif x == 11 or x == 20:
                c = 2
            else:
                c = 1 if (y - y0) % 3 == 2 else 12  # planks and their gaps
            img[y][x] = c
    # rail posts and the shadow of the deck on the water
    for y in (y0, (y0 + y1) // 2, y1):
        put(img, 10, y, 4)
        put(img, 21, y, 4)
    for y in range(y0 + 1, y1 + 2):
        for x in (22, 23):
            if 0 <= y < 32 and under[y][x] in (9, 8, 1):
                img[y][x] = 1 if x == 22 else 11
    # piers: stubs of stone in the water beside the deck
    for (px, py) in ((9, (y0 + y1) // 2 - 1), (22, (y0 + y1) // 2 - 1)):
        fill_rect(img, px, py, px, py + 2, 12 if px == 9 else 1)
    return img


# ---------------------------------------------------------------- the night sea


def sea_px(x, y):
    """Black water, where the stars show, with faint swell lines: short dashes of the
    water blue, placed by hash in staggered rows."""
    row = y // 4
    if y % 4 != int(hash2(row, 5, 727) * 4):
        return 0
    shift = int(hash2(row, 0, 721) * 32)
    xx = (x + shift) % 32
    seg = xx // 16
    n = 2 + int(hash2(seg, row, 725) * 4)
    if hash2(seg, row, 723) > 0.62 and xx % 16 < n:
        return 9 if xx % 16 else 11
    return 0


def sea():
    return [[sea_px(x, y) for x in range(32)] for y in range(32)]


def shore_line(x):
    return 16 + 1.8 * math.sin(TAU * x / 32.0) + 0.9 * math.sin(TAU * 2 * x / 32.0 + 1.0)


def cove(x):
    """How far a bay bites into the land, or a headland reaches out into the sea, at
    column x: 0 at both tile sides, so such a tile joins the plain shore in a row."""
    return math.sin(math.pi * x / 32.0) ** 2 * (1 + 0.15 * math.sin(TAU * x / 32.0))


def shore(land_top, reach=0.0):
    """Sand on one half, night sea on the other, with wet sand and a broken line of surf
    between; the waterline meets both tile sides at one height, so shores join in a row.
    With reach the waterline swings inside the tile: into the land (a bay) when reach is
    below 0, out into the sea (a headland) when above."""
    base = meadow()
    img = sea()
    for x in range(32):
        b = shore_line(x) + (reach if land_top else -reach) * cove(x)
        for y in range(32):
            t = (y + 0.5 - b) if land_top else (b - (y + 0.5))  # > 0: seaward
            if t < -2.0:
                img[y][x] = base[y][x]
            elif t < 0:
                img[y][x] = 2  # wet sand
            elif t < 1.0:
                img[y][x] = 8 if hash2(x // 2, 0, 731 + land_top) > 0.55 else 9  # surf
            elif t < 3.0 and (x + y) % 3 == 0 and hash2(x // 3, 1, 733) > 0.4:
                img[y][x] = 9
    return img


def islet(blob, rocks, scrub, seed):
    """An islet of sand in the black sea: wet rim, a ring of surf, rocks and scrub on it."""
    base = meadow(7)
    img = sea()
    for y in range(32):
        for x in range(32):
            inside = blob(x + 0.5, y + 0.5)
            if inside > 1.18:
                continue
            if inside < 0.82:
                img[y][x] = base[y][x]
                if inside > 0.62 and (x + y) % 2 == 0 and base[y][x] == 12:
                    img[y][x] = 4
            elif inside < 1.0:
                img[y][x] = 2 if inside < 0.92 or (x + y) % 2 else 10
            elif inside < 1.1:
                img[y][x] = 8 if hash2(x, y, seed) > 0.6 else 9
    for (cx, cy, r) in scrub:
        crown(img, cx, cy, r, seed + int(cx), shades=(1, 10, 10, 6), shadow=1)
    for (cx, cy, r) in rocks:
        boulder(img, cx, cy, r)
    return img


def boulder(img, cx, cy, r):
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if math.hypot(dx - 1, dy - 1) <= r and img[y][x] not in (6, 12):
                img[y][x] = 1
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if math.hypot(dx, dy * 1.15) <= r:
                lit = -(dx + dy) / r
                img[y][x] = 12 if lit > 0.6 else (6 if lit > -0.5 else 11)
    return img


def islet_round(x, y):
    dx, dy = x - 15.5, y - 16.5
    a = math.atan2(dy, dx)
    return math.hypot(dx, dy) / (12.5 + 1.6 * math.sin(3 * a + 0.7) + 0.9 * math.sin(5 * a))


def jetty():
    """The north shore with a wooden jetty out over the water, standing on piles, in a
    little harbour bay."""
    img = shore(True, -8.0)
    x0, x1 = 12, 19
    top, end = 4, 29
    for y in range(top, end + 1):
        for x in range(x0, x1 + 1):
            if x == x0:
                c = 12
            elif x == x1:
                c = 1
            else:
                c = 10 if (y - top) % 3 == 2 else 12  # planks
            img[y][x] = c
    # the pier head, a little wider, and the piles that carry it over the water
    fill_rect(img, x0 - 2, end - 3, x1 + 2, end, 4)
    for y in range(end - 3, end + 1):
        if (y - top) % 3 == 2:
            fill_rect(img, x0 - 1, y, x1 + 1, y, 10)
    fill_rect(img, x0 - 2, end - 3, x1 + 2, end - 3, 12)
    fill_rect(img, x1 + 2, end - 3, x1 + 2, end, 1)
    fill_rect(img, x0 - 2, end + 1, x1 + 2, end + 1, 1)
    for py in range(21, end - 3, 5):
        put(img, x0 - 1, py, 2)
        put(img, x0 - 1, py + 1, 1)
        put(img, x1 + 1, py, 1)
        put(img, x1 + 1, py + 1, 11)
    for px in (x0 - 2, x1 + 2):
        put(img, px, end + 2, 1)
    return img


# ---------------------------------------------------------------- the slots


def tiles():
    import world_dry_cold  # it draws on this module's meadow
    grass = meadow()
    return {
        # grassland (mission 1); 0 and 1 are the beach of the islands too. The ground, its
        # rocks and the track are the very records of the dry and cold worlds (19, 21, 30),
        # so the bank stores each once
        0: ("ground", grass),
        1: ("ground-rocks", world_dry_cold.rocks()),
        2: ("grass-copse", copse()),
        3: ("river-ns", path_tile(grass, "ns", river_style, RIVER_HW)),
        4: ("river-ew", path_tile(grass, "ew", river_style, RIVER_HW)),
        5: ("river-bend-n-e", path_tile(grass, "ne", river_style, RIVER_HW)),
        6: ("river-bend-w-s", path_tile(grass, "sw", river_style, RIVER_HW)),
        7: ("track-ns", world_dry_cold.track(grass, "ns")),
        8: ("bridge-ns", bridge()),
        # forest (mission 2)
        9: ("canopy", canopy(CANOPY_A)),
        10: ("canopy-dense", canopy(CANOPY_B)),
        11: ("clearing", clearing()),
        12: ("trail-ns", trail_ns()),
        17: ("trail-fork-n-e-s", trail_tile(["ns", "se"], "nse")),
        50: ("trail-bend-n-w", trail_tile(["nw"], "nw")),
        # islands, the night sea (mission 4)
        13: ("sea", sea()),
        14: ("shore-land-above", shore(True)),
        15: ("shore-land-below", shore(False)),
        16: ("islet-round", islet(islet_round, [(10.5, 13.0, 2.6), (21.0, 21.5, 2.0)],
                                  [(19.0, 11.5, 4.6), (10.5, 21.0, 3.2)], 751)),
        18: ("jetty", jetty()),
    }

"""Draws the blocks bank: the map tiles of ten worlds, shared targets, big glyphs.

Every ground texture repeats every 32 pixels and every river, road or wall meets the tile
edge at the same place (its centre line at pixel 16), so tiles of one world join in any
order. Terrain uses the terrain shades 2, 4, 12 (each mission's palette gives them its
mood); objects use the role colours shared by all missions.
"""

import math

import glyphs5x7
from artlib import (T, CORNERS, blank, copy, paste, put, fill_rect, disc, line, outline, size,
                    pnoise, fractal, dither, hash2, bend, draw_path, split)
from make_ships import shade

TAU = 2 * math.pi

# ---------------------------------------------------------------- texture helpers


def tex(fn):
    return [[fn(x, y) for x in range(32)] for y in range(32)]


def grass(x, y):
    v = fractal(x, y, 11)
    c = dither(v * 1.25 - 0.1, x, y, [2, 4, 12])
    h = hash2(x, y, 5)
    if h > 0.93:
        return 12
    if h < 0.04:
        return 2
    return c


def sand(x, y, seed=21):
    v = fractal(x, y, seed, (16, 8), (0.6, 0.4))
    rip = math.sin(TAU * (x + 2 * y + 3 * v) / 16.0)
    if rip > 0.82:
        return 4
    if rip < -0.9:
        return 12 if hash2(x, y, 3) > 0.5 else 4 if v < 0.4 else 12
    return dither(v * 0.9 + 0.35, x, y, [4, 12])


def snow(x, y):
    v = fractal(x, y, 31, (16, 8), (0.6, 0.4))
    h = hash2(x, y, 7)
    if h > 0.97:
        return 7
    if h > 0.94:
        return 8
    return dither(v * 0.7 + 0.45, x, y, [4, 12])


def ice(x, y):
    v = fractal(x, y, 33)
    c = dither(v * 0.8 + 0.3, x, y, [4, 12, 8])
    # long thin cracks, periodic
    k = math.sin(TAU * (x - y) / 32.0 + 2 * math.sin(TAU * y / 32.0))
    if abs(k) < 0.06:
        return 2
    if abs(math.sin(TAU * (x + 2 * y) / 32.0 + 1.3)) < 0.04 and v > 0.5:
        return 2
    return c


def roof(x, y):
    band = x % 4
    c = [4, 12, 6, 6][band]
    if y % 16 == 15:
        return 1
    if y % 16 == 0:
        return 8 if band != 0 else 6
    if (y % 16 == 2 or y % 16 == 13) and x % 8 == 3:
        return 11
    return c


def flecked(seed, shades, fleck, fleck_seed, level):
    """Noisy ground in three shades with single flecks of another colour scattered on it."""
    def px(x, y):
        c = dither(fractal(x, y, seed) * 1.1 - 0.05, x, y, shades)
        return fleck if hash2(x, y, fleck_seed) > level else c
    return px


basalt = flecked(51, [1, 10, 2], 4, 9, 0.95)


def hull(x, y):
    gx, gy = x % 16, y % 16
    if gx == 15 or gy == 15:
        return 1
    if gx == 0 or gy == 0:
        return 8
    if (gx in (2, 13)) and (gy in (2, 13)):
        return 12
    return 6 if hash2(x // 16, y // 16, 61) > 0.3 else dither(0.5, x, y, [6, 4], 0.4)


def canopy_img(seed=71, density=1.0):
    """Tree crowns on a jittered grid; crowns wrap round the tile edges."""
    img = tex(lambda x, y: dither(pnoise(x, y, 8, seed) * 0.6, x, y, [1, 10, 2]))
    trees = []
    for gy in range(4):
        for gx in range(4):
            if hash2(gx, gy, seed + 3) > density:
                continue
            cx = gx * 8 + 4 + (hash2(gx, gy, seed) - 0.5) * 5
            cy = gy * 8 + 4 + (hash2(gx, gy, seed + 1) - 0.5) * 5
            r = 4.2 + hash2(gx, gy, seed + 2) * 1.8
            trees.append((cx, cy, r))
    trees.sort(key=lambda t: t[1] + t[0] * 0.01)
    # shadows first (down-right), then crowns
    for dxs, dys, is_shadow in ((1.5, 1.5, True), (0, 0, False)):
        for (cx, cy, r) in trees:
            for y in range(32):
                for x in range(32):
                    for ox in (-32, 0, 32):
                        for oy in (-32, 0, 32):
                            dx = x + 0.5 - (cx + dxs + ox)
                            dy = y + 0.5 - (cy + dys + oy)
                            d = math.hypot(dx, dy)
                            if d > r:
                                continue
                            if is_shadow:
                                img[y][x] = 1
                                continue
                            lit = -(dx + dy) / (r * 1.414)
                            c = 12 if lit > 0.35 else (4 if lit > -0.3 else 2)
                            if d > r - 1 and lit < -0.2:
                                c = 10
                            img[y][x] = c
    return img


def ocean(x, y):
    h = hash2(x // 4, y, 81)
    if y % 6 == (x // 4) % 6 and h > 0.8 and x % 4 != 3:
        return 9
    return 0


crystal_ground = flecked(91, [2, 4, 12], 3, 13, 0.97)


def floor_plate(x, y):
    gx, gy = x % 8, y % 8
    if (gx, gy) in ((1, 1), (5, 5)):
        return 8
    if (gx, gy) in ((2, 2), (6, 6)):
        return 1
    if x % 32 == 31 or y % 32 == 31:
        return 1
    if x % 32 == 0 or y % 32 == 0:
        return 12
    return 6


# ---------------------------------------------------------------- paths across tiles


def centreline(kind, wobble=1.5):
    """Polyline of a path's centre, extended past the tile so the ends stay square."""
    if kind == "ns":
        return [(16 + wobble * math.sin(TAU * y / 32.0), y) for y in range(-8, 41)]
    if kind == "ew":
        return [(x, 16 + wobble * math.sin(TAU * x / 32.0 + math.pi)) for x in range(-8, 41)]
    return bend(CORNERS[kind], 8)


def path_tile(base, kind, style, hw, wobble=1.5):
    return draw_path(base, centreline(kind, wobble), style, hw)


def river_style(x, y, d, g, hw, under):
    if d < hw - 1.2:
        if hash2(x, y // 2, 101) > 0.9 and d < hw - 2.5:
            return 8
        return 9
    if d < hw:
        return 1 if g < 0 else 9
    if d < hw + 1.2:
        return 10 if g < 0 else 2
    return None


def road_style(x, y, d, g, hw, under):
    if d < hw - 1:
        if abs(d - hw * 0.45) < 0.6:
            return 4  # wheel ruts
        return dither(0.55 + 0.3 * hash2(x, y, 141), x, y, [4, 6], 0.7)
    if d < hw + 0.3:
        return 2 if g < 0 else 12
    return None


def chasm_style(x, y, d, g, hw, under):
    if d < hw - 1:
        return 0
    if d < hw + 0.5:
        return 1 if g < 0 else 12
    if d < hw + 1.5 and g < 0:
        return 10
    return None


def lava_style(x, y, d, g, hw, under):
    if d < hw - 2.2:
        return 14 if pnoise(x, y, 4, 111) > 0.55 else 15
    if d < hw - 0.8:
        return 15 if pnoise(x, y, 4, 113) > 0.4 else 13
    if d < hw + 0.6:
        return 0 if g < 0 else 1
    return None


def street_style(x, y, d, g, hw, under, axis="ns"):
    if d < hw - 2:
        along = y if axis == "ns" else x
        if d < 0.9 and along % 8 < 4:
            return 14
        return 11 if (x + y) % 2 == 0 else 1
    if d < hw:
        return 6 if g < 0 else 12
    if d < hw + 1:
        return 1 if g > 0 else None
    return None


def ridge_style(x, y, d, g, hw, under):
    if d < hw - 1.5:
        return dither(pnoise(x, y, 4, 121) * 0.9 + 0.1, x, y, [2, 6, 12])
    if d < hw:
        return 12 if g < 0 else 1
    if d < hw + 2 and g > 0:
        return 1
    return None


def wall_style(x, y, d, g, hw, under):
    if d < hw - 1.5:
        return 6 if (x + y) % 6 else 4
    if d < hw:
        return 8 if g < 0 else 11
    if d < hw + 2.5 and g > 0:
        return 1
    return None


def pipes_style(x, y, d, g, hw, under):
    # three pipes side by side across the path
    s = d if g > 0 else -d
    for off in (-4.5, 0.0, 4.5):
        t = s - off
        if abs(t) < 2.0:
            return 7 if t < -1.1 else (8 if t < -0.2 else (6 if t < 1.0 else 11))
    if abs(s) < hw + 1.5 and abs(s) > 6.5:
        return 1
    return None


def girder_style(x, y, d, g, hw, under, axis="ns"):
    along = y if axis == "ns" else x
    s = d if g > 0 else -d
    if abs(s) < hw:
        if abs(abs(s) - (hw - 1)) < 1:
            return 8 if s < 0 else 11
        k = (along + s * 1.0) % 8
        k2 = (along - s * 1.0) % 8
        if k < 1.2 or k2 < 1.2:
            return 6
        return 0
    return None


def trail_style(x, y, d, g, hw, under):
    if d < hw:
        return dither(pnoise(x, y, 4, 131) * 0.7 + 0.2, x, y, [4, 12])
    if d < hw + 1:
        return 2 if g < 0 else 10
    return None


def crystal_ridge_style(x, y, d, g, hw, under):
    if d < hw:
        facet = (x * 3 + y * 5) % 11
        if g < 0:
            return 8 if facet < 4 else 3
        return 3 if facet < 6 else 11
    if d < hw + 2 and g > 0:
        return 1
    return None


# ---------------------------------------------------------------- edges (ground against void)


def edge_tile(base, ground_top, rim_lit=12, rim_dark=10, cliff=(1, 10)):
    """Ground on one half, black void (stars) on the other; the line wavers but meets the
    tile sides at the same height, so edge tiles join in a row."""
    img = blank(32, 32, 0)
    for x in range(32):
        b = 15 + 1.6 * math.sin(TAU * x / 32.0) + 0.9 * math.sin(TAU * 2 * x / 32.0 + 1.0)
        for y in range(32):
            if ground_top:
                if y + 0.5 < b:
                    img[y][x] = base[y][x]
                elif y + 0.5 < b + 1:
                    img[y][x] = cliff[0]
                elif y + 0.5 < b + 3:
                    img[y][x] = cliff[1] if (x + y) % 3 else cliff[0]
            else:
                if y + 0.5 > b + 1:
                    img[y][x] = base[y][x]
                elif y + 0.5 > b:
                    img[y][x] = rim_lit
    return img


def island_tile(base, water, r=11.0, foam=7):
    img = tex(water)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            a = math.atan2(dy, dx)
            rr = r + 1.5 * math.sin(3 * a + 0.5) + math.sin(5 * a)
            d = math.hypot(dx, dy)
            if d < rr - 1:
                img[y][x] = base[y][x]
            elif d < rr:
                img[y][x] = 12 if dx + dy < 0 else 10
            elif d < rr + 1.2 and (x + y) % 2 == 0:
                img[y][x] = foam
    return img


def scatter(img, seed, count, draw):
    for i in range(count):
        x = int(hash2(i, 1, seed) * 26) + 3
        y = int(hash2(i, 2, seed) * 26) + 3
        draw(img, x, y, i)
    return img


def bush(img, x, y, i):
    disc(img, x + 1.5, y + 1.5, 2.3, 1)
    for yy in range(y - 2, y + 3):
        for xx in range(x - 2, x + 3):
            dx, dy = xx + 0.5 - x, yy + 0.5 - y
            if dx * dx + dy * dy <= 5.2:
                put(img, xx, yy, 12 if dx + dy < -1 else (4 if dx + dy < 1.5 else 2))


def rock(img, x, y, i):
    r = 2 + (i % 3)
    disc(img, x + 1.5, y + 1.5, r, 1)
    for yy in range(y - r, y + r + 1):
        for xx in range(x - r, x + r + 1):
            dx, dy = xx + 0.5 - x, yy + 0.5 - y
            if dx * dx + dy * dy <= r * r:
                put(img, xx, yy, 12 if dx + dy < -r * 0.5 else (6 if dx + dy < r * 0.6 else 2))


def crystal(img, x, y, i):
    h = 3 + i % 3
    for k in range(h):
        w = max(0, (h - k) // 2)
        for xx in range(x - w, x + w + 1):
            put(img, xx + 1, y - k + 1, 1)
    for k in range(h):
        w = max(0, (h - k) // 2)
        for xx in range(x - w, x + w + 1):
            put(img, xx, y - k, 8 if xx < x else (3 if xx == x else 11))
    put(img, x, y - h + 1, 7)


def glow_crack(img, seed):
    for i in range(3):
        x = hash2(i, 5, seed) * 32
        y = hash2(i, 6, seed) * 32
        a = hash2(i, 7, seed) * TAU
        for s in range(14):
            a += (hash2(i, s, seed + 1) - 0.5) * 1.2
            x += math.cos(a)
            y += math.sin(a)
            xi, yi = int(x) % 32, int(y) % 32
            img[yi][xi] = 15 if s % 4 else 14
            put(img, (xi + 1) % 32, yi, 13 if img[yi][(xi + 1) % 32] not in (14, 15) else img[yi][(xi + 1) % 32])
    return img


def vents(img):
    for (x, y) in [(5, 4), (20, 20)]:
        fill_rect(img, x + 2, y + 2, x + 8, y + 7, 1)
        fill_rect(img, x, y, x + 6, y + 5, 6)
        fill_rect(img, x, y, x + 6, y, 8)
        fill_rect(img, x, y, x, y + 5, 8)
        for k in range(1, 5, 2):
            fill_rect(img, x + 1, y + k, x + 5, y + k, 11)
    disc(img, 24.5, 8.5, 3.2, 1)
    disc(img, 24, 8, 3.0, 6)
    disc(img, 24, 8, 1.6, 11)
    put(img, 22, 6, 8)
    return img


def skylight(img):
    fill_rect(img, 7, 7, 27, 27, 1)
    fill_rect(img, 5, 5, 25, 25, 6)
    for y in range(6, 25):
        for x in range(6, 25):
            img[y][x] = 9 if (x - 6) % 5 != 4 and (y - 6) % 5 != 4 else 6
            if (x - 6) % 5 != 4 and (y - 6) % 5 != 4 and (x + y) % 9 == 0:
                img[y][x] = 8
    fill_rect(img, 5, 5, 25, 5, 8)
    fill_rect(img, 5, 5, 5, 25, 8)
    return img


def solar(x, y):
    gx, gy = x % 16, y % 16
    if gy in (0, 15) or gx in (0, 15):
        return 0
    if y % 4 == 0 or x % 4 == 0:
        return 11
    return 8 if (gx + gy) % 13 == 0 else 9


def hazard(img):
    for y in range(32):
        for x in range(32):
            if 10 <= y <= 21:
                img[y][x] = 14 if ((x + y) // 4) % 2 == 0 else 0
            elif y in (9, 22):
                img[y][x] = 1
    return img


def grating():
    img = blank(32, 32, 0)
    for y in range(32):
        for x in range(32):
            if x % 8 == 0 or y % 8 == 0:
                img[y][x] = 6 if (x % 8 == 0) else 11
            elif x % 8 == 1 or y % 8 == 1:
                img[y][x] = 1
    return img


def pier(water):
    img = tex(water)
    for y in range(32):
        for x in range(12, 20):
            img[y][x] = 4 if x in (12, 19) else (12 if (y % 4) else 2)
            if x == 19:
                img[y][x] = 2
        put(img, 20, y, 1)
    for y in (4, 20):
        fill_rect(img, 10, y, 11, y + 2, 1)
        fill_rect(img, 20, y, 21, y + 2, 1)
    return img


def pool(base):
    img = copy(base)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            d = math.hypot(dx * 0.9, dy * 1.1)
            if d < 8:
                img[y][x] = 3 if (x + 2 * y) % 7 else 8
            elif d < 9.3:
                img[y][x] = 1 if dx + dy < 0 else 12
    return img


# ---------------------------------------------------------------- worlds

WORLDS = []  # (world name, [(tile name, image), ...])


def world(name, tiles):
    WORLDS.append((name, tiles))


def bridge(under):
    """The dirt road of road-ns carried across an east-west river on a plank deck."""
    img = path_tile(under, "ns", road_style, 3.5, 0)
    for y in range(32):
        water = any(under[y][x] in (9, 8) for x in range(12, 20))
        if not water and not any(under[yy][16] in (9, 8) for yy in (y - 1, y + 1) if 0 <= yy < 32):
            continue
        for x in range(11, 21):
            img[y][x] = 12 if x == 11 else (1 if x == 20 else (6 if y % 3 else 4))
        put(img, 21, y, 1 if under[y][21] in (9, 8, 1) else img[y][21])
    return img


G = tex(grass)
world("grassland", [
    ("grass", G),
    ("grass-bushes", scatter(copy(G), 201, 7, bush)),
    ("river-ns", path_tile(G, "ns", river_style, 5.5)),
    ("river-ew", path_tile(G, "ew", river_style, 5.5)),
    ("river-bend-n-e", path_tile(G, "ne", river_style, 5.5)),
    ("river-bend-w-s", path_tile(G, "sw", river_style, 5.5)),
    ("road-ns", path_tile(G, "ns", road_style, 3.5, 0)),
    ("bridge-ns", bridge(path_tile(G, "ew", river_style, 5.5))),
])

S = tex(sand)
world("desert", [
    ("sand", S),
    ("sand-rocks", scatter(copy(S), 211, 6, rock)),
    ("rock-ridge-ns", path_tile(S, "ns", ridge_style, 6.0)),
    ("rock-ridge-ew", path_tile(S, "ew", ridge_style, 6.0)),
    ("canyon-ns", path_tile(S, "ns", chasm_style, 5.0)),
    ("canyon-ew", path_tile(S, "ew", chasm_style, 5.0)),
    ("track-ew", path_tile(S, "ew", road_style, 3.0, 0)),
])

SN = tex(snow)
world("ice", [
    ("snow", SN),
    ("ice-sheet", tex(ice)),
    ("crevasse-ns", path_tile(SN, "ns", chasm_style, 4.0)),
    ("crevasse-ew", path_tile(SN, "ew", chasm_style, 4.0)),
    ("shelf-above-water", edge_tile(SN, True, cliff=(8, 4))),
    ("floe", island_tile(SN, lambda x, y: 0, 10.0, 8)),
])

R = tex(roof)
world("city", [
    ("roof", R),
    ("roof-vents", vents(copy(R))),
    ("street-ns", path_tile(R, "ns", lambda *a: street_style(*a, axis="ns"), 7.0, 0)),
    ("street-ew", path_tile(R, "ew", lambda *a: street_style(*a, axis="ew"), 7.0, 0)),
    ("street-crossing", path_tile(path_tile(R, "ns", lambda *a: street_style(*a, axis="ns"), 7.0, 0),
                                  "ew", lambda *a: street_style(*a, axis="ew") if a[2] < a[4] - 2 or a[2] >= a[4] else None, 7.0, 0)),
    ("roof-skylight", skylight(copy(R))),
])

B = tex(basalt)
world("volcanic", [
    ("basalt", B),
    ("basalt-glowing-cracks", glow_crack(copy(B), 301)),
    ("lava-ns", path_tile(B, "ns", lava_style, 5.5)),
    ("lava-ew", path_tile(B, "ew", lava_style, 5.5)),
    ("cliff-above-chasm", edge_tile(B, True, cliff=(13, 1))),
    ("chasm-above-ground", edge_tile(B, False, rim_lit=15)),
])

H = tex(hull)
world("station", [
    ("hull", H),
    ("hull-above-space", edge_tile(H, True, cliff=(11, 1))),
    ("space-above-hull", edge_tile(H, False, rim_lit=8)),
    ("girder-ns", path_tile(blank(32, 32, 0), "ns", lambda *a: girder_style(*a, axis="ns"), 6.0, 0)),
    ("girder-ew", path_tile(blank(32, 32, 0), "ew", lambda *a: girder_style(*a, axis="ew"), 6.0, 0)),
    ("solar-panel", tex(solar)),
])

F = canopy_img()
FG = tex(lambda x, y: dither(fractal(x, y, 77) * 0.8, x, y, [10, 2, 4]))
world("forest", [
    ("canopy", F),
    ("canopy-sparse", canopy_img(73, 0.55)),
    ("trail-ns", path_tile(F, "ns", trail_style, 3.0)),
    ("trail-ew", path_tile(F, "ew", trail_style, 3.0)),
    ("stream-ns", path_tile(F, "ns", river_style, 4.0)),
    ("clearing", scatter(copy(FG), 221, 5, bush)),
])

BE = tex(lambda x, y: sand(x, y, 27))
world("islands", [
    ("beach", BE),
    ("sea", tex(ocean)),
    ("shore-land-above", edge_tile(BE, True, cliff=(8, 9))),
    ("shore-land-below", edge_tile(BE, False, rim_lit=8)),
    ("island", island_tile(BE, ocean, 11.0, 8)),
    ("pier-ns", pier(ocean)),
])

C = tex(crystal_ground)
world("crystal", [
    ("waste", C),
    ("crystals", scatter(copy(C), 231, 6, crystal)),
    ("crystal-ridge-ns", path_tile(C, "ns", crystal_ridge_style, 5.0)),
    ("crystal-ridge-ew", path_tile(C, "ew", crystal_ridge_style, 5.0)),
    ("rift-ns", path_tile(C, "ns", chasm_style, 4.5)),
    ("glowing-pool", pool(C)),
])

P = tex(floor_plate)
world("fortress", [
    ("floor", P),
    ("floor-hazard", hazard(copy(P))),
    ("pipes-ns", path_tile(P, "ns", pipes_style, 7.0, 0)),
    ("pipes-ew", path_tile(P, "ew", pipes_style, 7.0, 0)),
    ("wall-ns", path_tile(P, "ns", wall_style, 5.0, 0)),
    ("wall-ew", path_tile(P, "ew", wall_style, 5.0, 0)),
    ("grating-over-void", grating()),
])


# ---------------------------------------------------------------- targets (shared)


def pad():
    img = tex(lambda x, y: dither(0.35 + 0.3 * pnoise(x, y, 8, 401), x, y, [4, 6], 0.5))
    for i in range(32):
        img[0][i] = img[i][0] = 8
        img[31][i] = img[i][31] = 1
    for i in range(1, 31):
        img[1][i] = img[i][1] = 12 if img[1][i] != 1 else 1
    return img


def with_shadow(img, mat_img, dx=2, dy=2, colour=1):
    w, h = size(mat_img)
    for y in range(h):
        for x in range(w):
            if mat_img[y][x] is not T:
                put(img, x + dx, y + dy, colour)
    return paste(img, mat_img, 0, 0)


def bunker():
    img = pad()
    m = blank(32, 32)
    for y in range(32):
        for x in range(32):
            dx, dy = (x + 0.5 - 16) / 11.0, (y + 0.5 - 15) / 9.0
            if dx * dx + dy * dy <= 1:
                m[y][x] = "m"
    m = shade(m)
    for y in range(32):
        for x in range(32):
            if m[y][x] is not T:
                dx, dy = (x + 0.5 - 16) / 11.0, (y + 0.5 - 15) / 9.0
                r = dx * dx + dy * dy
                if r < 0.45 and m[y][x] == 6:
                    m[y][x] = 12 if dx + dy < -0.2 else 6
    fill_rect(m, 10, 17, 21, 18, 0)  # gun slit, facing down
    fill_rect(m, 10, 19, 21, 19, 11)
    put(m, 15, 9, 14)
    put(m, 16, 9, 14)
    return with_shadow(img, outline(m, 0))


def tank():
    img = pad()
    m = blank(32, 32)
    fill_rect(m, 7, 6, 24, 26, "n")
    img2 = shade(m)
    for y in range(6, 27):
        for x in (7, 8, 9, 22, 23, 24):
            img2[y][x] = 1 if (y + (x > 15)) % 3 == 0 else 11
    t = blank(32, 32)
    disc(t, 16, 14, 5.2, "n")
    t = shade(t)
    paste(img2, t, 0, 0)
    fill_rect(img2, 15, 19, 16, 29, 11)
    put(img2, 15, 19, 12)
    put(img2, 15, 29, 0)
    put(img2, 16, 29, 0)
    put(img2, 14, 12, 8)
    return with_shadow(img, outline(img2, 0))


def radar():
    img = pad()
    m = blank(32, 32)
    fill_rect(m, 13, 20, 18, 27, "m")
    m = shade(m)
    d = blank(32, 32)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 15, y + 0.5 - 13
            r = math.hypot(dx, dy)
            if r < 10:
                inner = -(dx + dy) / 14.0
                d[y][x] = 8 if (r > 8.8 and dx + dy < 0) else (7 if inner > 0.35 else (8 if inner > -0.1 else 6))
                if r > 8.8 and dx + dy >= 0:
                    d[y][x] = 11
                if int(r) in (3, 6) and r < 8:
                    d[y][x] = 6 if d[y][x] != 7 else 8
    paste(m, d, 0, 0)
    line(m, 15, 13, 20, 7, 1)
    disc(m, 21, 6, 1.5, 14)
    put(m, 15, 13, 13)
    return with_shadow(img, outline(m, 0), 3, 3)


def turret():
    img = pad()
    m = blank(32, 32)
    disc(m, 16, 16, 11, "s")
    m = shade(m)
    t = blank(32, 32)
    disc(t, 16, 15, 6.5, "m")
    t = shade(t)
    paste(m, t, 0, 0)
    for bx in (13, 18):
        fill_rect(m, bx, 19, bx + 1, 30, 6)
        fill_rect(m, bx + 1, 19, bx + 1, 30, 11)
        put(m, bx, 30, 0)
        put(m, bx + 1, 30, 0)
    for (x, y) in [(16, 7), (8, 16), (24, 16)]:
        put(m, x, y, 13)
    put(m, 14, 13, 8)
    return with_shadow(img, outline(m, 0))


def fuel_tank():
    img = pad()
    m = blank(32, 32)
    disc(m, 15, 15, 11.5, "r")
    m = shade(m)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 15, y + 0.5 - 15
            r = math.hypot(dx, dy)
            if 5.5 < r < 6.5:
                m[y][x] = 1
            elif r <= 5.5 and m[y][x] is not T:
                m[y][x] = 15 if dx + dy < -2 else 13
    for k in range(0, 8):
        put(m, 24 + k // 4, 12 + k, 14 if k % 2 == 0 else 0)
    disc(m, 15, 15, 1.5, 6)
    put(m, 8, 8, 7)
    put(m, 9, 8, 14)
    return with_shadow(img, outline(m, 0), 3, 3)


def generator():
    img = pad()
    m = blank(32, 32)
    fill_rect(m, 5, 6, 26, 25, "m")
    m = shade(m)
    for cx in (10, 21):
        c = blank(32, 32)
        disc(c, cx, 14, 4.2, "s")
        c = shade(c)
        paste(m, c, 0, 0)
        disc(m, cx, 14, 2, 14)
        put(m, cx - 1, 13, 7)
    # a spark between the coils
    for x, y in [(13, 14), (14, 13), (15, 15), (16, 13), (17, 14), (18, 15)]:
        put(m, x, y, 14 if x % 2 else 7)
    for x in range(7, 25, 3):
        fill_rect(m, x, 20, x + 1, 23, 11)
    put(m, 7, 8, 3)
    put(m, 24, 8, 3)
    return with_shadow(img, outline(m, 0))


TARGETS = [("target-bunker", bunker()), ("target-tank", tank()), ("target-radar", radar()),
           ("target-turret", turret()), ("target-fuel-tank", fuel_tank()),
           ("target-generator", generator())]


def big_pad(w, h):
    img = [[dither(0.35 + 0.3 * pnoise(x, y, 8, 401), x, y, [4, 6], 0.5) for x in range(w)]
           for y in range(h)]
    for i in range(w):
        img[0][i] = 8
        img[h - 1][i] = 1
        img[1][i] = 12
    for i in range(h):
        img[i][0] = 8
        img[i][w - 1] = 1
        img[i][1] = 12
    return img


def hangar():
    img = big_pad(64, 64)
    m = blank(64, 64)
    x0, x1, y0, y1 = 5, 57, 4, 50
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            t = (x - x0) / float(x1 - x0)
            c = 7 if t < 0.12 else (8 if t < 0.3 else (6 if t < 0.7 else (11 if t < 0.9 else 1)))
            if (y - y0) % 6 == 5:
                c = {7: 8, 8: 6, 6: 11, 11: 1, 1: 0}[c]
            m[y][x] = c
    for y in range(51, 58):
        for x in range(x0 + 2, x1 - 1):
            m[y][x] = 1 if y < 57 else 0
            if 18 <= x <= 44:
                m[y][x] = 11 if (x // 3) % 2 else 1
    for x in range(x0 + 2, x1 - 1):
        if (x // 2) % 2 == 0:
            put(m, x, 58, 14)
    m = outline(m, 0)
    with_shadow(img, m, 3, 3)
    return img


def reactor():
    img = big_pad(96, 64)
    m = blank(96, 64)
    # outer wall
    for y in range(3, 60):
        for x in range(3, 92):
            edge = min(x - 3, 91 - x, y - 3, 59 - y)
            if edge < 5:
                m[y][x] = 8 if edge == 0 and (x < 48 or y < 30) else (6 if edge < 4 else 11)
                if edge == 0 and (x - 3) % 6 < 3 and y == 3:
                    m[y][x] = 12
    # courtyard floor
    for y in range(8, 55):
        for x in range(8, 87):
            m[y][x] = dither(0.35 + 0.3 * pnoise(x, y, 8, 409, 96), x, y, [4, 6], 0.5)
            if x % 16 == 0 or y % 16 == 0:
                m[y][x] = 2
    # corner towers
    for (cx, cy) in [(8, 8), (87, 8), (8, 55), (87, 55)]:
        t = blank(96, 64)
        disc(t, cx, cy, 7, "m")
        t = shade(t)
        paste(m, t, 0, 0)
        disc(m, cx, cy, 2.5, 1)
        put(m, cx, cy - 1, 13)
    # cooling pipes to the dome
    for y0 in (20, 40):
        for x in range(16, 80):
            for dy, c in ((0, 8), (1, 6), (2, 11)):
                m[y0 + dy][x] = c
    # reactor dome
    d = blank(96, 64)
    disc(d, 48, 31, 15, "m")
    d = shade(d)
    for y in range(64):
        for x in range(96):
            dx, dy = x + 0.5 - 48, y + 0.5 - 31
            r = math.hypot(dx, dy)
            if r < 9:
                d[y][x] = 7 if r < 3 else (14 if r < 5.5 else (3 if (int(math.atan2(dy, dx) * 4) % 2) else 15))
            elif r < 10:
                d[y][x] = 1
    paste(m, d, 0, 0)
    m = outline(m, 0)
    with_shadow(img, m, 3, 3)
    return img


BUILDINGS = split(hangar(), "hangar", 2, 2) + split(reactor(), "reactor", 3, 2)


def wreck():
    img = blank(32, 32)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            a = math.atan2(dy, dx)
            rr = 14.5 + 2.2 * math.sin(5 * a + 1) + 1.5 * math.sin(3 * a) - 2.5 * hash2(x, y, 501)
            d = math.hypot(dx, dy)
            if d > rr:
                continue
            v = pnoise(x, y, 4, 503)
            c = dither(v * 0.8 + (d / rr) * 0.4, x, y, [0, 1, 10, 11])
            img[y][x] = c
    # chunks of debris, lit from the top left
    for i in range(9):
        x = 4 + int(hash2(i, 1, 507) * 22)
        y = 4 + int(hash2(i, 2, 507) * 22)
        w = 2 + i % 3
        fill_rect(img, x + 1, y + 1, x + w, y + w - 1, 0)
        fill_rect(img, x, y, x + w - 1, y + w - 2, 6)
        fill_rect(img, x, y, x + w - 1, y, 12)
        put(img, x + w - 1, y + w - 2, 2)
    for (x, y) in [(15, 15), (9, 20), (22, 9)]:
        put(img, x, y, 13)
    return img


def landing_pad():
    img = pad()
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            r = math.hypot(dx, dy)
            if 11 < r < 13:
                img[y][x] = 14 if (int((math.atan2(dy, dx) + 4) * 3)) % 2 else 1
            elif r <= 11:
                img[y][x] = 6 if r > 10 else 4
    for x, y in [(10, 9), (10, 22), (20, 9), (20, 22)]:
        pass
    fill_rect(img, 11, 9, 13, 22, 7)
    fill_rect(img, 19, 9, 21, 22, 7)
    fill_rect(img, 14, 15, 18, 16, 7)
    return img


# ---------------------------------------------------------------- big glyphs


def big_glyph(ch, ramp):
    rows = glyphs5x7.rows(ch)
    if rows[7] != "....." and ch in ",;":
        rows = rows[1:8]
    else:
        rows = rows[:7]
    m = blank(16, 16)
    for r, s in enumerate(rows):
        for c, p in enumerate(s):
            if p == "#":
                for yy in range(2):
                    for xx in range(2):
                        y = 1 + 2 * r + yy
                        m[y][3 + 2 * c + xx] = ramp[min(len(ramp) - 1, (y - 1) * len(ramp) // 14)]
    # a highlight down the left of each stroke, light from the top left
    out = copy(m)
    for y in range(16):
        for x in range(16):
            if m[y][x] is not T and (x == 0 or m[y][x - 1] is T) and (y == 0 or m[y - 1][x] is T):
                out[y][x] = 7
    return outline(out, 0)


def dot_glyph():
    """The full stop after an initial: it sits at the left of its cell, against the
    letter it follows, so the glyph needs only 8 columns and no empty last row."""
    m = blank(8, 16)
    fill_rect(m, 1, 10, 4, 13, 8)
    put(m, 1, 10, 7)
    fill_rect(m, 4, 11, 4, 13, 6)
    fill_rect(m, 2, 13, 4, 13, 6)
    return outline(m, 0)[:15]


TEXT_RAMP = [7, 8, 8, 8, 6, 6, 9]
NUMBER_RAMP = [7, 14, 14, 14, 15, 15, 13]

SPRITES = {}
INDEX = {}  # name -> index, for the README


# Who draws which tile slots: each group of worlds (and the shared targets) lives in its
# own module, which gives its tiles as {index: (name, image)} from tiles(). A slot no
# module fills keeps the first layout's tile, or an empty one-line placeholder. The
# bank's data area must stay under 64 KiB: about 94 tiles of 32 x 32 and the big glyphs.
#
# The game draws big text only from its own fixed words: letters, spaces and "[" (the
# credits' initials), and numbers from the number digits 96-105. The glyph slots of "!"
# to "@" (37-68) are never drawn as text, so they hold the worlds' landmarks, and the
# slots left over share one empty one-line record: the compiler stores it once.
# The slots after the landmarks hold the bends and forks of the paths.
GROUPS = {
    "world_green": list(range(0, 19)) + [50],                 # grassland, forest, islands
    "world_dry_cold": list(range(19, 37)) + [149, 47, 48, 49],  # desert, ice, crystal
    "world_landmarks": list(range(37, 47)),                   # one landmark per world
    "world_built_a": list(range(106, 120)),                   # city, orbital station
    "world_built_b": list(range(120, 133)),                   # volcanic, fortress
    "shared_targets": list(range(133, 149)) + [150, 151, 152],  # targets, platform gun, wreck, pad
}
# Big letters that none of the game's words uses: their slots share the empty record too.
UNUSED_LETTERS = "FJW"
WRECK, LANDING_PAD = 151, 152  # the wreck must stay count - 2
# Targets keep their whole square: the wreck is drawn over them with its mask.
WHOLE = set(range(133, 149)) | {150, WRECK, LANDING_PAD}


def trimmed_over_black(img):
    """The map is drawn over a store cleared to black, so black rows at the foot of a tile
    and black bytes of columns at its right need no record: the bank keeps the rest."""
    def black(p):
        return p is T or p == 0

    while len(img) > 1 and all(black(p) for p in img[-1]):
        img = img[:-1]
    while len(img[0]) > 8 and all(black(p) for row in img for p in row[-8:]):
        img = [row[:-8] for row in img]
    return img


def placeholder():
    return blank(8, 1)


def first_layout():
    """The tiles as the first ten worlds had them: kept where no group redraws them."""
    tiles = []
    for wname, wt in WORLDS:
        for tname, img in wt:
            tiles.append((wname + "-" + tname, img))
    tiles += TARGETS + BUILDINGS
    slots = list(range(0, 37)) + list(range(106, 200))
    layout = dict(zip(slots, tiles))
    layout[WRECK] = ("wrecked-block", wreck())
    layout[LANDING_PAD] = ("landing-pad", landing_pad())
    return layout


def all_sprites():
    if SPRITES:
        return SPRITES
    import importlib
    old = first_layout()
    for module, slots in GROUPS.items():
        try:
            drawn = importlib.import_module(module).tiles()
        except ModuleNotFoundError as e:
            if e.name != module:
                raise
            drawn = None
        for i in slots:
            if drawn is None:
                SPRITES[i] = old.get(i, ("unused", placeholder()))
            else:
                SPRITES[i] = drawn.get(i, ("unused", placeholder()))
        if drawn is not None:
            stray = sorted(set(drawn) - set(slots))
            assert not stray, "%s draws outside its slots: %s" % (module, stray)
    for i in range(37, 69):
        if i not in SPRITES or SPRITES[i][0] == "unused":
            SPRITES[i] = ("unused-glyph", placeholder())
    for i, (name, img) in SPRITES.items():
        if i not in WHOLE and len(img) == 32 and len(img[0]) == 32:
            SPRITES[i] = (name, trimmed_over_black(img))
    for code in range(65, 91):
        if chr(code) in UNUSED_LETTERS:
            SPRITES[code + 4] = ("unused-glyph", placeholder())
        else:
            SPRITES[code + 4] = ("big-" + chr(code), big_glyph(chr(code), TEXT_RAMP))
    SPRITES[95] = ("big-initial-dot", dot_glyph())
    for d in range(10):
        SPRITES[96 + d] = ("number-%d" % d, big_glyph(str(d), NUMBER_RAMP))
    top = max(SPRITES)
    assert sorted(SPRITES) == list(range(top + 1)), "gap in blocks bank"
    for i, (name, _) in SPRITES.items():
        INDEX[name] = i
    return SPRITES

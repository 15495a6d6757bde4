"""Tiles of the dry and cold worlds: the desert canyons (mission 3), the ice shelf (mission 5)
and the crystal wastes (mission 9).

Most tiles serve all three worlds: they are drawn in the colour roles only, and each
mission's palette turns the same ground into sand, snow or crystal ash, the same chasm
into a canyon, a crevasse or a rift, and the same pillar into a mesa, a floe or a rock
needle. The ground is the green worlds' meadow (the valley's grass, the islands' beach):
one record serves five worlds, and the room it frees in the bank holds the bends and
forks of the paths. It is colour 4 with a fine grain of 2, 12 and 10, like the patch the
shared targets stand on, so targets sit on the ground of the world.

How tiles join:
- Every ground variant has the same border strip; what makes a variant (a drift, rocks,
  crystals, a pond) lies wholly inside, so variants join in any order.
- Every chasm, road or ridge piece meets the tile edge square on, centred on pixel 16,
  with the same cross-section, so pieces of one kind join end to end. A straight piece
  swings to one side and back inside its tile, so a run of them meanders.
- `rim-above-drop` has ground above and black below (a canyon's north rim, an ice shelf
  over the sea); `drop-above-rim` is the reverse; each joins its own kind side by side.
"""

import math

import world_green
from artlib import (blank, copy, put, fill_rect, pnoise, dither, hash2, poly_dist, quarter_arc,
                    near_path, ground_beyond_void)

TAU = 2 * math.pi

# ---------------------------------------------------------------- ground


def ground():
    return world_green.meadow()


def bump(x, y, cx, cy, rx, ry, angle=0.0):
    """A smooth hump that falls to 0 at its ellipse, for features wholly inside a tile."""
    ca, sa = math.cos(angle), math.sin(angle)
    dx, dy = x - cx, y - cy
    u, v = (dx * ca + dy * sa) / rx, (-dx * sa + dy * ca) / ry
    q = 1 - (u * u + v * v)
    return q * q if q > 0 else 0.0


def drift():
    """A crescent drift (a dune on sand, a snow drift on the ice): lit face up-left, the
    slip face in shade down-right. It fades out well inside the tile."""
    def height(x, y):
        main = bump(x, y, 15.5, 15.0, 11.5, 7.0, -0.45)
        bite = bump(x, y, 19.0, 19.5, 8.5, 5.0, -0.45)
        return max(0.0, main - 0.9 * bite)

    img = ground()
    for y in range(32):
        for x in range(32):
            h = height(x + 0.5, y + 0.5)
            if h <= 0.02:
                continue
            slope = height(x + 1.5, y + 1.5) - height(x - 0.5, y - 0.5)
            if slope < -0.10:
                img[y][x] = dither(min(1.0, -slope * 3.0), x, y, [4, 2], 0.8)
                if slope < -0.32:
                    img[y][x] = 2
            elif slope > 0.14:
                img[y][x] = dither(min(1.0, slope * 2.2), x, y, [4, 12], 0.8)
            elif img[y][x] == 2 and h > 0.2:
                img[y][x] = 4  # the drift smooths the grain over
    return img


def rock(img, cx, cy, r, seed):
    """A boulder lit from the top left with its shadow falling down-right."""
    def inside(x, y, dx=0.0, dy=0.0):
        px, py = x + 0.5 - cx - dx, y + 0.5 - cy - dy
        a = math.atan2(py, px)
        rr = r * (1 + 0.18 * math.sin(3 * a + seed) + 0.1 * math.sin(5 * a + 2 * seed))
        return math.hypot(px, py) <= rr

    for y in range(32):
        for x in range(32):
            if inside(x, y, 1.6, 1.6) and not inside(x, y):
                img[y][x] = 1
    for y in range(32):
        for x in range(32):
            if not inside(x, y):
                continue
            px, py = x + 0.5 - cx, y + 0.5 - cy
            lit = -(px + py) / (r * 1.414)
            c = 12 if lit > 0.45 else (4 if lit > -0.2 else 2)
            if not inside(x + 1, y + 1):
                c = 10
            img[y][x] = c
    return img


def rocks():
    img = ground()
    for (cx, cy, r, s) in [(9.5, 10.5, 4.2, 1), (21.0, 8.0, 2.4, 2), (20.5, 21.0, 3.4, 3),
                           (10.0, 23.5, 1.8, 4), (25.5, 14.5, 1.5, 5)]:
        rock(img, cx, cy, r, s)
    return img


def pond():
    """An oasis pool on the sand, a sheet of clear dark ice in the snow, a pool of glass in
    the crystal ash: water colour 9 in a ragged rim."""
    img = ground()
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            a = math.atan2(dy, dx)
            rr = 10.5 + 1.4 * math.sin(3 * a + 0.7) + 0.9 * math.sin(5 * a + 2.0)
            d = math.hypot(dx * 0.95, dy * 1.1)
            if d < rr - 1.5:
                c = 9
                crack = math.sin(TAU * (x - 2 * y) / 23.0 + 3 * pnoise(x, y, 8, 631))
                if abs(crack) < 0.08:
                    c = 8
                if dx + dy < -rr * 0.6 and d > rr - 4:
                    c = 1  # the rim's shadow on the near water
                if dx + dy > rr * 0.4 and (x + 2 * y) % 7 == 0 and d < rr - 3:
                    c = 8  # glints
                img[y][x] = c
            elif d < rr:
                img[y][x] = 12 if dx + dy > 0 else 2
    return img


# ---------------------------------------------------------------- paths across tiles


def meander(t, amp):
    """Sideways swing of a straight piece: 0 with no slope at both tile edges."""
    return amp * math.sin(TAU * t / 32.0) * math.sin(math.pi * t / 32.0) ** 2


def centreline(kind, amp=5.0):
    if kind == "ns":
        return [(16 + meander(t / 2.0, amp), t / 2.0) for t in range(-16, 81)]
    if kind == "ew":
        return [(t / 2.0, 16 - meander(t / 2.0, amp)) for t in range(-16, 81)]
    if kind == "straight-ns":
        return [(16.0, -8.0), (16.0, 40.0)]
    pts = quarter_arc({"n-e": (32, 0), "n-w": (0, 0), "e-s": (32, 32), "w-s": (0, 32)}[kind])
    # Carry both ends straight out through the tile edges they meet (the arc's x at a west
    # edge comes out a hair above 0, so the edge is told by nearness).
    ends = []
    for (px, py) in (pts[0], pts[-1]):
        if abs(px) < 0.5 or abs(px - 32) < 0.5:
            ends.append((-8.0 if px < 16 else 40.0, py))
        else:
            ends.append((px, -8.0 if py < 16 else 40.0))
    return [ends[0]] + pts + [ends[1]]


def path_tile(base, kind, style, hw, amp=5.0):
    """Draws a path of half-width hw along the centreline over a copy of base. The style
    gets the distance d from the centreline and the unit direction (nx, ny) from the
    centreline to the pixel, so it can light one bank and shade the other."""
    pts = centreline(kind, amp)
    img = copy(base)
    for x, y, px, py, d in near_path(pts, hw + 4):
        nx = poly_dist(px + 0.5, py, pts) - poly_dist(px - 0.5, py, pts)
        ny = poly_dist(px, py + 0.5, pts) - poly_dist(px, py - 0.5, pts)
        n = math.hypot(nx, ny) or 1.0
        c = style(x, y, d, nx / n, ny / n, hw, img[y][x])
        if c is not None:
            img[y][x] = c
    return img


def fork_tile(base, kinds, style, hw, amp=5.0):
    """Paths that meet in one tile (a fork): drawn as path_tile does, from the nearest of
    their centre lines, so the banks merge where they part and none crosses another's bed."""
    lines = [centreline(kind, amp if kind == "ns" else 0) for kind in kinds]

    def dist(px, py):
        return min(poly_dist(px, py, pts) for pts in lines)

    img = copy(base)
    for y in range(32):
        for x in range(32):
            px, py = x + 0.5, y + 0.5
            d = dist(px, py)
            if d > hw + 4:
                continue
            nx = dist(px + 0.5, py) - dist(px - 0.5, py)
            ny = dist(px, py + 0.5) - dist(px, py - 0.5)
            n = math.hypot(nx, ny) or 1.0
            c = style(x, y, d, nx / n, ny / n, hw, img[y][x])
            if c is not None:
                img[y][x] = c
    return img


def strata(x, y, k):
    """Layered rock of a cliff face, k = 0 at the lip going down into the dark."""
    if k < 1:
        return 12
    # The upper bands in the ground's mid shade, never the targets' 6: the EGA path shows
    # 6 as cyan, and a canyon rimmed in it read as water or as a row of targets.
    bands = [4, 4, 2, 10, 2, 10, 10, 1, 1]
    c = bands[min(len(bands) - 1, int(k))]
    if hash2(x, int(k), 641) > 0.8:
        c = {4: 2, 2: 10, 10: 1, 1: 0}[c]
    return c


def chasm_style(x, y, d, nx, ny, hw, under):
    """A black drop where the stars show. The bank that faces the viewer or the light (on
    the top or the right of the chasm) shows its layered wall; the other bank has a dark
    lip and throws its shadow into the drop."""
    face = max(0.0, -ny) * 4.0 + max(0.0, nx) * 2.5  # width of the visible wall
    if d < hw - face:
        return 0
    if d < hw:
        return strata(x, y, (hw - d) * 6.0 / max(face, 1.0) * 0.9)
    if face < 0.8 and d < hw + 1:
        return 1
    if face < 0.8 and d < hw + 2:
        return 2 if (x + y) % 2 else under
    if face >= 0.8 and d < hw + 0.9:
        return 12 if hash2(x, y, 643) > 0.25 else under
    return None


def road_style(x, y, d, nx, ny, hw, under):
    """A packed track: two darker wheel ruts, a kerb of loose stones."""
    if d < hw - 1:
        if abs(d - hw * 0.5) < 0.75:
            return 10
        return 12 if hash2(x, y, 651) > 0.1 else 4
    if d < hw:
        return 12 if (nx + ny) < 0 else 10
    if d < hw + 1 and (nx + ny) > 0:
        return 2 if hash2(x, y, 653) > 0.3 else None
    return None


def ridge_style(x, y, d, nx, ny, hw, under):
    """A wall of crystal: faceted prisms, light faces up-left, the accent glowing in the
    cracks, the shadow cast down-right."""
    if d < hw:
        s = (d if nx + ny > 0 else -d) / hw  # -1 .. 1 across the wall, + on the shade side
        facet = math.sin(TAU * (x + y * 0.6) / 7.0 + 2.5 * pnoise(x, y, 4, 661))
        if abs(facet) < 0.14:
            return 8 if hash2(x, y, 663) > 0.5 else 11
        if s < -0.55:
            return 8 if facet > 0 else 12
        if s < 0.15:
            return 12 if facet > 0.5 else 9
        if s < 0.7:
            return 9 if facet > 0 else 11
        return 11 if facet > -0.4 else 1
    if d < hw + 2.5 and nx + ny > 0.3:
        return 1
    if d < hw + 3.5 and nx + ny > 0.3:
        return 2 if (x + y) % 2 else under
    return None


# ---------------------------------------------------------------- edges and pillars


def rim_line(x):
    """Height of a rim at column x: wavers, but meets both tile sides at the same height."""
    return (14.5 + 1.8 * math.sin(TAU * x / 32.0) + 1.1 * math.sin(TAU * 2 * x / 32.0 + 1.0)
            + 0.6 * math.sin(TAU * 3 * x / 32.0 + 2.2))


def rim_above_drop():
    """Ground above, the drop below: the lip, a wall of strata facing the viewer, then
    shadow going down into the black."""
    base = ground()
    img = blank(32, 32, 0)
    for x in range(32):
        b = rim_line(x)
        wall = (7.0 + 1.4 * math.sin(TAU * x / 32.0 * 2 + 0.4)
                + 0.8 * math.sin(TAU * x / 32.0 * 5 + 1.3))
        for y in range(32):
            yy = y + 0.5
            if yy < b:
                img[y][x] = base[y][x]
            elif yy < b + wall:
                k = (yy - b) * 8.0 / wall
                img[y][x] = strata(x, y, k)
                if x in (5, 6, 19, 27) and 2 <= k < 6:
                    img[y][x] = 10 if x in (5, 19) else 1  # gullies down the face
            elif yy < b + wall + 2:
                img[y][x] = 1 if (x + y) % 2 else 0
    return img


def drop_above_rim():
    """The drop above, ground below: the far rim catches the light along its lip."""
    return ground_beyond_void(ground(), lambda x: rim_line(x + 11) + 2,
                              lambda x: 2 if (x % 5) else 10)


def pillar():
    """Ground standing out of the black: a mesa in the canyon, a floe in the sea, a rock
    needle over the rift. The cliff shows below the top; the shadow falls down-right."""
    base = ground()
    img = blank(32, 32, 0)

    def top(x, y):
        dx, dy = x - 15.5, y - 12.5
        a = math.atan2(dy, dx)
        r = 10.0 + 1.5 * math.sin(3 * a + 0.5) + 0.8 * math.sin(5 * a + 1.9)
        return math.hypot(dx, dy) <= r

    for y in range(32):
        for x in range(32):
            px, py = x + 0.5, y + 0.5
            if top(px, py):
                img[y][x] = base[y][x]
                if not top(px - 1, py - 1):
                    img[y][x] = 12
                continue
            # the wall below the top: up to 6 pixels straight down
            for k in range(1, 7):
                if top(px, py - k):
                    img[y][x] = strata(x, y, k * 1.3)
                    break
            else:
                if top(px - 2, py - 8) or top(px - 3, py - 3):
                    img[y][x] = 1 if (x + y) % 2 == 0 else 0
    return img


def bridge():
    """The road carried over an east-west chasm on a girder deck; the abutments rest on
    both rims and a pier stands in the drop beside the deck."""
    g = ground()
    img = path_tile(g, "ew", chasm_style, 6.0, 3.0)
    deck = path_tile(g, "straight-ns", road_style, 5.0)
    drop = [y for y in range(32) if img[y][16] != g[y][16]]
    y0, y1 = min(drop), max(drop)
    for y in range(32):
        for x in range(32):
            if deck[y][x] != g[y][x] and not y0 - 1 <= y <= y1 + 1:
                img[y][x] = deck[y][x]  # the road on both rims
    for y in range(y0 - 1, y1 + 2):
        for x in range(9, 24):
            if x in (9, 23):
                img[y][x] = 1  # the girders' dark outer edge
            elif x in (10, 22):
                img[y][x] = 11 if y % 4 else 12  # girders, riveted
            else:
                img[y][x] = 2 if y % 3 == 0 else deck[y][x]  # planks
        if img[y][24] == 0:
            img[y][24] = 1  # the deck's shadow in the drop
    for y in (y0 - 2, y1 + 2):  # abutments on both rims
        fill_rect(img, 8, y, 24, y, 11)
        put(img, 8, y, 12)
        put(img, 24, y, 1)
    mid = (y0 + y1) // 2  # a pier in the drop, lit on its top
    fill_rect(img, 25, mid - 1, 26, mid + 1, 11)
    put(img, 25, mid - 1, 12)
    fill_rect(img, 27, mid, 27, mid + 2, 1)
    return img


# ---------------------------------------------------------------- crystals


def prism(img, x, y, h, lean, seed, w=2):
    """A crystal standing up out of the ground, seen from above and a little from the
    south: a lit face and a shaded face meeting at a bright edge, a pointed tip, its
    shadow falling down-right and the accent glowing at its foot."""
    def span(k):  # half-width at height k: full at the foot, tapering to the tip
        return w if k < h - w else max(0, h - 1 - k)

    for k in range(h):  # the shadow first
        cx = x + 2 + int(round((lean + 1.2) * k / max(h, 1))) + k // 3
        for dx in range(-span(k), span(k) + 1):
            put(img, cx + dx, y + 1 - k // 4, 1)
    for k in range(h):
        cx = x + int(round(lean * k / max(h, 1)))
        sw = span(k)
        for dx in range(-sw - 1, sw + 2):
            if dx == -sw - 1 or dx == sw + 1:
                c = 0 if dx > 0 else 11
            elif dx < 0:
                c = 8
            elif dx == 0:
                c = 7 if k > h // 2 and hash2(k, x, seed) > 0.6 else 8
            else:
                c = 9 if dx < sw else 11
            put(img, cx + dx, y - k, c)
    put(img, x - 1, y + 1, 8)
    put(img, x, y + 1, 8)
    put(img, x + 1, y + 1, 11)
    return img


def shards():
    img = ground()
    for (x, y, h, lean, s, w) in [(9, 13, 9, -2, 1, 2), (13, 14, 6, 1, 2, 1),
                                  (22, 10, 7, 1, 3, 2), (20, 25, 10, -1, 4, 2),
                                  (24, 26, 6, 2, 5, 1), (7, 26, 5, 0, 6, 1)]:
        prism(img, x, y, h, lean, s, w)
    return img


def spire():
    """A cluster of great crystals round a glowing heart: the landmark of the wastes."""
    img = ground()
    for y in range(32):
        for x in range(32):
            d = math.hypot(x + 0.5 - 16, y + 0.5 - 20)
            if d < 9.5 and img[y][x] == 4 and (x + y) % 2 == 0:
                img[y][x] = 2  # scorched ground round the heart
    for (x, y, h, lean, w) in [(8, 22, 10, -4, 2), (24, 22, 11, 4, 2), (12, 20, 14, -3, 2),
                               (20, 19, 15, 3, 2), (16, 21, 19, 0, 3), (13, 26, 7, -1, 1),
                               (19, 27, 7, 1, 1)]:
        prism(img, x, y, h, lean, x * 7 + y, w)
    for (x, y) in [(15, 23), (16, 23), (17, 23), (16, 24)]:
        put(img, x, y, 7)
    return img


def glowing_pool():
    """A pool of the accent colour (it pulses in mission 9) with a ring of small crystals."""
    img = ground()
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 15
            a = math.atan2(dy, dx)
            rr = 8.5 + 1.2 * math.sin(3 * a + 2.1) + 0.7 * math.sin(4 * a + 0.3)
            d = math.hypot(dx, dy * 1.1)
            if d < rr - 1:
                img[y][x] = 7 if d < 1.6 else (8 if d < 3.6 else 9)
            elif d < rr:
                img[y][x] = 1 if dx + dy < 0 else 12
            elif d < rr + 1.5 and dx + dy > 2:
                img[y][x] = 2
    for (x, y, h, lean) in [(6, 9, 5, -1), (26, 13, 6, 1), (8, 26, 5, -1), (23, 27, 4, 1)]:
        prism(img, x, y, h, lean, x + y, 1)
    return img


# ---------------------------------------------------------------- the slots


TRACK_HW = 5.0


def track(g, kind):
    return path_tile(g, kind, road_style, TRACK_HW, 3.0)


def track_fork(g):
    """The track runs on north and a branch leaves it for the east edge."""
    return fork_tile(g, ["ns", "e-s"], road_style, TRACK_HW, 3.0)


def tiles():
    g = ground()
    return {
        19: ("ground", g),
        20: ("dry-cold-drift", drift()),
        21: ("ground-rocks", rocks()),
        22: ("chasm-ns", path_tile(g, "ns", chasm_style, 6.5)),
        23: ("chasm-ew", path_tile(g, "ew", chasm_style, 6.5)),
        24: ("chasm-bend-n-e", path_tile(g, "n-e", chasm_style, 6.5)),
        25: ("chasm-bend-w-s", path_tile(g, "w-s", chasm_style, 6.5)),
        26: ("chasm-bend-n-w", path_tile(g, "n-w", chasm_style, 6.5)),
        27: ("chasm-bend-e-s", path_tile(g, "e-s", chasm_style, 6.5)),
        28: ("rim-above-drop", rim_above_drop()),
        29: ("drop-above-rim", drop_above_rim()),
        30: ("track-ns", track(g, "ns")),
        31: ("bridge-ns", bridge()),
        32: ("pillar", pillar()),
        33: ("pond", pond()),
        34: ("crystal-shards", shards()),
        35: ("crystal-ridge-ns", path_tile(g, "ns", ridge_style, 6.0, 4.0)),
        36: ("glowing-pool", glowing_pool()),
        149: ("crystal-spire", spire()),
        # the track's fork and bend, for the valley, the beach, the desert and the ice
        47: ("track-fork-n-e-s", track_fork(g)),
        48: ("track-bend-n-w", track(g, "n-w")),
        49: ("track-bend-e-s", track(g, "e-s")),
    }

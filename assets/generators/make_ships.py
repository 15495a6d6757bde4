"""Draws the ships bank: the player's ship, shots, enemies, pickups, explosions, the star.

Objects are drawn as material maps (lower-case letters), then lit from the top left and
outlined in colour 0, so a rotated ship is lit the same way as the upright one.
"""

import math

from artlib import (T, inside, blank, copy, from_rows, mirror_half, outline, paste, rotate, rot90,
                    flip_h, flip_v, size, put, disc, line, hash2)

# material: (lit edge, body, shaded edge)
MATERIALS = {
    "h": (7, 5, 9),     # the player's hull
    "g": (7, 8, 9),     # glass
    "r": (15, 13, 1),   # enemy red
    "m": (8, 6, 11),    # grey metal
    "y": (7, 14, 15),   # yellow
    "p": (8, 3, 1),     # accent
    "w": (7, 7, 8),     # white
    "s": (6, 11, 1),    # dark metal
    "u": (8, 9, 11),    # deep blue
    "v": (14, 15, 13),  # hot metal, fire
    "z": (6, 1, 0),     # near black
    "n": (12, 4, 2),    # painted in the terrain shades (ground vehicles)
}


def parse(rows, key=None):
    """Rows of material letters, hex colours and '.'; `key` adds one-off letters."""
    key = dict(key or {})
    out = []
    for r in rows:
        line_ = []
        for ch in r:
            if ch in key:
                line_.append(key[ch])
            elif ch in ". ":
                line_.append(T)
            elif ch in MATERIALS:
                line_.append(ch)
            else:
                line_.append(int(ch, 16))
        out.append(line_)
    return out


def half(rows, key=None):
    return parse([r + r[::-1] for r in rows], key)


def shade(mat):
    """Turn material letters into colours: light where the object ends up and left,
    shade where it ends down and right."""
    w, h = size(mat)
    out = blank(w, h)
    for y in range(h):
        for x in range(w):
            p = mat[y][x]
            if p is T or isinstance(p, int):
                out[y][x] = p
                continue
            lit, body, dark = MATERIALS[p]

            def empty(xx, yy):
                return not (0 <= xx < w and 0 <= yy < h) or mat[yy][xx] is T

            def other(xx, yy):
                return empty(xx, yy) or (mat[yy][xx] != p and not isinstance(mat[yy][xx], int))

            if empty(x + 1, y) or empty(x, y + 1) or empty(x + 1, y + 1):
                out[y][x] = dark
            elif empty(x - 1, y) or empty(x, y - 1):
                out[y][x] = lit
            else:
                out[y][x] = body
    return out


def obj(mat):
    return outline(shade(mat), 0)


def rot_mat(mat, deg, scale=1.0):
    return rotate(mat, deg, scale)


SPRITES = {}


def add(i, name, img):
    assert i not in SPRITES, i
    w, h = size(img)
    assert w % 8 == 0 and 8 <= w <= 48, (i, w)
    SPRITES[i] = (name, img)


def add_frames(first, name, draw, count=4):
    """An animation in consecutive slots: frame k is draw(k), named name-1, name-2, ..."""
    for k in range(count):
        add(first + k, "%s-%d" % (name, k + 1), draw(k))


def blinking(rows, lights):
    """Frames of a mirrored ship that differ only in the colour of its light L."""
    return lambda k: obj(half(rows, {"L": lights[k]}))


# ---------------------------------------------------------------- player ship
# The ship is drawn as shapes (pixel units, centre 0,0, nose up) and rasterised at each
# facing, so the diagonal facings keep the same proportions as the straight ones.


SHIP_SHAPES = [  # later shapes paint over earlier ones
    ("h", [(0, 4.0), (7.2, 3.6), (7.2, 6.2), (2.2, 5.4), (-2.2, 5.4), (-7.2, 6.2), (-7.2, 3.6)]),
    ("h", [(0, -2.5), (7.2, 3.6), (-7.2, 3.6)]),
    ("h", [(0, -7.4), (1.9, -3.8), (2.3, 3.0), (1.6, 6.6), (-1.6, 6.6), (-2.3, 3.0), (-1.9, -3.8)]),
    ("r", [(5.3, 3.0), (7.2, 3.6), (7.2, 6.2), (5.3, 5.9)]),
    ("r", [(-5.3, 3.0), (-7.2, 3.6), (-7.2, 6.2), (-5.3, 5.9)]),
    ("g", [(0, -5.4), (1.4, -3.4), (1.4, -0.2), (-1.4, -0.2), (-1.4, -3.4)]),
    (14, [(-1.0, 5.6), (1.0, 5.6), (1.0, 7.0), (-1.0, 7.0)]),
]


def ship_material(deg):
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    m = blank(16, 16)
    n = 4
    for y in range(16):
        for x in range(16):
            votes = {}
            for sy in range(n):
                for sx in range(n):
                    dx = x + (sx + 0.5) / n - 8
                    dy = y + (sy + 0.5) / n - 8
                    ux = ca * dx + sa * dy      # back into the nose-up frame
                    uy = -sa * dx + ca * dy
                    hit = None
                    for mat, poly in SHIP_SHAPES:
                        if inside(ux, uy, poly):
                            hit = mat
                    if hit is not None:
                        votes[hit] = votes.get(hit, 0) + 1
            total = sum(votes.values())
            if total * 2 > n * n:
                m[y][x] = max(votes, key=lambda k: votes[k])
    return m


def player_facing(deg):
    return obj(ship_material(deg))


for i, (name, deg) in enumerate([("up", 0), ("down", 180), ("left", 270), ("right", 90),
                                  ("up-left", 315), ("up-right", 45), ("down-right", 135),
                                  ("down-left", 225)]):
    add(i, "player-" + name, player_facing(deg))


# ---------------------------------------------------------------- shots (silhouettes)
def sil(rows):
    return from_rows([r.replace("#", "7") for r in rows])


add(8, "shot-horizontal", sil([
    "................", "................", "................", "................",
    ".#########......", ".#########......", "................", "................",
    "................", "................"]))
add(9, "shot-vertical", sil([
    "....##..........", "....##..........", "....##..........", "....##..........",
    "....##..........", "....##..........", "....##..........", "....##..........",
    "....##..........", "................"]))
add(10, "shot-rising", sil([
    ".......##.......", "......###.......", ".....###........", "....###.........",
    "...###..........", "..###...........", ".###............", ".##.............",
    "................", "................"]))
add(11, "shot-falling", sil([
    ".##.............", ".###............", "..###...........", "...###..........",
    "....###.........", ".....###........", "......###.......", ".......##.......",
    "................", "................"]))

# Enemy shots are drawn white over a black shadow three pixels down and right, the stars
# white too. Over black the shadow is lost and only the shape is left, so every enemy shot
# is a solid body of at least 3 x 3 (a star is one pixel), and its outline differs from the
# others: a diamond for the missile, a ball, a pinwheel turning, a capsule for the dash.
# Enemy shots are drawn white over a black shadow three pixels down and right, the stars
# white too. Over black the shadow is lost and only the shape is left, so every enemy shot
# is a solid body of at least 3 x 3 (a star is one pixel), and its outline differs from the
# others: an arrowhead for the missile, a ball, a burr whose spikes turn, a capsule for the
# dash. They keep the heights they always had but the dash's, which costs the screen no
# more time to draw than before.
add(16, "missile", sil([".###....", "#####...", ".###....", "..#....."]))
CORE = [(x, y) for y in (0, 1, 2) for x in (1, 2, 3)]
SPIKES = [[(0, 0), (4, 2), (1, 3)], [(0, 1), (4, 1), (2, 3)], [(0, 2), (4, 0), (3, 3)],
          [(0, 1), (4, 1), (1, 3), (3, 3)]]
for k, spikes in enumerate(SPIKES):
    rows = [["."] * 8 for _ in range(4)]
    for x, y in CORE + spikes:
        rows[y][x] = "#"
    add(17 + k, "enemy-shot-%d" % (k + 1), sil(["".join(r) for r in rows]))
add(21, "enemy-shot-ball", sil([".###....", "#####...", "#####...", ".###...."]))
add(22, "enemy-shot-dash", sil([".####...", "######..", ".####..."]))

# ---------------------------------------------------------------- flying enemies
# Enemies face down the screen: they come at the player from above.


def frames(halfrows, keys):
    return [obj(half(halfrows, k)) for k in keys]


# 12-15: the dart, a red arrowhead with a blinking nose light
DART = [
    "........",
    ".rr.....",
    ".rrr...m",
    "..rrr.mm",
    "..rrrrmm",
    "...rrrmg",
    "...rrrmg",
    "....rrmg",
    "....rrmm",
    ".....rrm",
    ".....rrm",
    "......rm",
    "......rm",
    "......mL",
    ".......L",
    "........",
]
add_frames(12, "enemy-dart", blinking(DART, [14, 7, 14, 15]))

# 23-26: the saucer, lights chasing round its rim
SAUCER = [
    "........",
    "........",
    "........",
    "......gg",
    ".....ggg",
    "...mmmmm",
    "..mmmmmm",
    ".mAmmBmm",
    ".mmmmmmm",
    "..ssssss",
    "...sssss",
    "......yy",
    "........",
    "........",
    "........",
    "........",
]


def saucer(k):
    img = half(SAUCER)
    # rim lights at columns 2,5,10,13 on row 7; one lit per frame, pattern chasing
    img = shade(img)
    cols = [2, 5, 10, 13]
    for j, x in enumerate(cols):
        img[7][x] = 14 if (j + k) % 4 == 0 else (15 if (j + k) % 2 == 0 else 13)
    return outline(img, 0)


add_frames(23, "enemy-saucer", saucer)

# 27-29: the spike mine, pulsing; 30 is its flash, which is also the first explosion frame
def spike_mine(k):
    img = blank(16, 16)
    r = 4.5 + (k % 2) * 0.5
    for a in range(8):
        ang = a * math.pi / 4 + k * math.pi / 16
        x0, y0 = 8 + math.cos(ang) * (r - 1), 8 + math.sin(ang) * (r - 1)
        x1, y1 = 8 + math.cos(ang) * 6.6, 8 + math.sin(ang) * 6.6
        line(img, int(x0), int(y0), int(x1), int(y1), "m")
    disc(img, 8, 8, r, "s")
    img = shade(img)
    core = [13, 15, 14][k]
    disc(img, 8, 8, 2.0, core)
    put(img, 7, 7, 7 if k == 2 else 14)
    return outline(img, 0)


add_frames(27, "enemy-mine", spike_mine, 3)


# ---------------------------------------------------------------- explosion 30-33
def explosion(k):
    img = blank(16, 16)
    cx, cy = 8, 8
    for y in range(16):
        for x in range(16):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            n = hash2(x, y, 40 + k)
            ang = math.atan2(dy, dx)
            lobe = 0.8 + 0.35 * math.sin(ang * 5 + k)
            if k == 0:
                if d < 3.2:
                    img[y][x] = 7
                elif d < 5.2 * lobe:
                    img[y][x] = 14
                elif d < 6.2 * lobe and n > 0.4:
                    img[y][x] = 15
            elif k == 1:
                if d < 2.5:
                    img[y][x] = 7
                elif d < 4.5:
                    img[y][x] = 14
                elif d < 6.5 * lobe:
                    img[y][x] = 15
                elif d < 7.6 * lobe and n > 0.35:
                    img[y][x] = 13
            elif k == 2:
                hole = d < 2.0 + n
                if hole:
                    img[y][x] = 14 if n > 0.7 else (15 if d < 2.2 else T)
                elif d < 4.0:
                    img[y][x] = 15
                elif d < 6.8 * lobe:
                    img[y][x] = 13 if n > 0.3 else 1
                elif d < 7.8 * lobe and n > 0.6:
                    img[y][x] = 10
            else:
                if 3.5 < d < 7.8 * lobe and n > 0.72:
                    img[y][x] = 1 if n < 0.85 else (13 if n < 0.95 else 15)
                elif 5 < d < 7.5 and n > 0.55:
                    img[y][x] = 11
    return img


add_frames(30, "explosion", explosion)

# 34: ship counter, a small silhouette of the ship, 8 pixels apart
add(34, "ship-counter", sil([
    "...#....",
    "...#....",
    "..###...",
    ".#####..",
    "#######.",
    "#.###.#.",
    "...#....",
]))

# 35-38: the twin-boom bomber, propellers turning
BOMBER = [
    "........",
    "..q....m",
    ".qqq..mm",
    "..mm..mm",
    "..mm.mmm",
    "..mmmmmm",
    "rrmmmmmm",
    "rrrrrrrr",
    ".mmmmmgg",
    "..mm.mgg",
    "..mm..mm",
    "..mm..ms",
    "..ss...s",
    "..y.....",
    "........",
    "........",
]


def bomber(k):
    img = shade(half(BOMBER, {"q": "s"}))
    # propeller discs at the front of each boom: a blade that turns
    blades = [[(1, 2), (4, 2)], [(2, 1), (3, 3)], [(2, 1), (2, 3)], [(3, 1), (2, 3)]][k]
    for (bx, by) in blades:
        put(img, bx, by, 7)
        put(img, 15 - bx, by, 7)
    return outline(img, 0)


add_frames(35, "enemy-bomber", bomber)


# 41-44: the spinner, a four-bladed star that turns
def spinner_mat():
    m = blank(16, 16)
    for a in range(4):
        ang = a * math.pi / 2
        for t in range(0, 60):
            r = t / 10.0
            wdt = 1.6 * (1 - r / 7)
            for s in (-1, 0, 1):
                x = 8 + math.cos(ang) * r - math.sin(ang) * s * wdt * 0.6 + math.cos(ang + 1.2) * r * 0.25
                y = 8 + math.sin(ang) * r + math.cos(ang) * s * wdt * 0.6 + math.sin(ang + 1.2) * r * 0.25
                if 0 <= int(x) < 16 and 0 <= int(y) < 16:
                    m[int(y)][int(x)] = "p"
    disc(m, 8, 8, 2.6, "m")
    return m


SPIN = spinner_mat()
for k in range(4):
    img = shade(rotate(SPIN, k * 22.5, 0.95))
    img[7][7], img[7][8], img[8][7], img[8][8] = 14, 15, 15, 13
    add(41 + k, "enemy-spinner-%d" % (k + 1), outline(img, 0))

# 45-48: the bat, flapping wings
BAT = [
    [
        "........",
        "........",
        "........",
        "........",
        "r.......",
        "rr......",
        ".rr....s",
        ".rrr..ss",
        "..rrrrsy",
        "...rrrss",
        "....rrss",
        ".......s",
        "........",
        "........",
        "........",
        "........",
    ],
    [
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
        "rrr....s",
        ".rrrr.ss",
        "..rrrrsy",
        "...rrrss",
        "....rrss",
        ".......s",
        "........",
        "........",
        "........",
        "........",
    ],
    [
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
        ".......s",
        "......ss",
        "...rrrsy",
        ".rrrrrss",
        "rrrr.rss",
        "rr.....s",
        "r.......",
        "........",
        "........",
        "........",
    ],
]
for k, f in enumerate([0, 1, 2, 1]):
    add(45 + k, "enemy-bat-%d" % (k + 1), obj(half(BAT[f])))

# 49-52: the gunship, heavy, with a turning radar bar
GUNSHIP = [
    "........",
    "....ss..",
    "...smmmm",
    "..smmmmm",
    ".ssmmppp",
    ".smmmppp",
    "ssmmmmmm",
    "smmmmmmm",
    "smmmmmgg",
    "ssmmmmgg",
    ".smmmmmm",
    ".s.mmmmm",
    ".s..mmm.",
    "....y...",
    "........",
    "........",
]


def gunship(k):
    img = shade(half(GUNSHIP))
    bars = [[(6, 5), (7, 5), (8, 5), (9, 5)], [(6, 4), (7, 5), (8, 5), (9, 6)],
            [(7, 4), (7, 5), (8, 6), (8, 5)], [(9, 4), (8, 5), (7, 5), (6, 6)]][k]
    for (x, y) in bars:
        put(img, x, y, 14)
    return outline(img, 0)


add_frames(49, "enemy-gunship", gunship)


# 53-56: spare, the drone pod (for future missions), engine pulsing
POD = [
    "........",
    "........",
    "......mm",
    ".....mmm",
    "....mmuu",
    "...mmuuu",
    "..smmuug",
    "..smmuug",
    "..smmuuu",
    "...smmuu",
    "....smmm",
    ".....ss.",
    "......L.",
    "........",
    "........",
    "........",
]
add_frames(53, "spare-pod", blinking(POD, [15, 14, 7, 14]))

# 57-60: the interceptor, a yellow arrow with a flickering engine
INTER = [
    "........",
    ".......L",
    "......yy",
    "......yy",
    ".....yyy",
    "y....yym",
    "yy..yyyg",
    "yyy.yyyg",
    "yyyyyyym",
    ".yyyyyym",
    "..yyyyyy",
    "...yyyyy",
    "....y.yy",
    "......yy",
    ".......y",
    "........",
]
add_frames(57, "enemy-interceptor", blinking(INTER, [15, 13, 15, 14]))


# 61-64: spare, the beacon mine, blinking
def beacon(k):
    img = blank(16, 16)
    disc(img, 8, 8, 5.5, "s")
    img = shade(img)
    for (x, y) in [(8, 2), (2, 8), (13, 8), (8, 13)]:
        put(img, x - 1 if x == 8 else x, y, 6)
    disc(img, 8, 8, 2.2, [13, 15, 14, 15][k])
    put(img, 7, 7, 7 if k == 2 else 14)
    return outline(img, 0)


add_frames(61, "spare-beacon", beacon)

# 39-40: exhaust flame under the ship
add(39, "exhaust-1", from_rows([
    "......EEE.......", ".....FEE7F......", ".....FE7EF......", "......FEF.......",
    "......FEF.......", ".......F........", ".......D........", "................"]))
add(40, "exhaust-2", from_rows([
    "......E7E.......", "......FEEF......", "......FEF.......", "......FEF.......",
    ".......F........", ".......D........", "................", "................"]))


# ---------------------------------------------------------------- pickups 65-80
def orb(k, body, icon, icon_key):
    img = blank(16, 12)
    disc(img, 6, 6, 5.3, body)
    img = shade(img)
    # a glint that travels round the orb's upper left
    gx, gy = [(3, 3), (4, 2), (5, 2), (2, 4)][k]
    put(img, gx, gy, 7)
    ic = from_rows(icon, icon_key)
    paste(img, ic, 3, 3)
    return outline(img, 0)


ICON_SHIP = ["..7...", "..7...", ".777..", "77777.", "7.7.7.", "......"]
ICON_EYE = ["......", ".777..", "7.0.7.", ".777..", "......", "......"]
ICON_BOMB = ["...E..", "..E...", ".00...", "0000..", "0000..", ".00..."]

for k in range(4):
    add(65 + k, "pickup-ship-%d" % (k + 1),
        orb(k, "u", [r.replace("7", "7" if k != 2 else "8") for r in ICON_SHIP], {}))
for k in range(4):
    eye = [r.replace("7", "7" if k % 2 == 0 else "8") for r in ICON_EYE]
    if k == 3:
        eye = ["......", "......", "77777.", "......", "......", "......"]
    add(69 + k, "pickup-invisible-%d" % (k + 1), orb(k, "m", eye, {}))
for k in range(4):
    bomb = [r.replace("E", ["E", "7", "F", "E"][k]) for r in ICON_BOMB]
    add(73 + k, "pickup-bomb-%d" % (k + 1), orb(k, "r", bomb, {}))
GUN_ARROW = [["..0...", ".000..", "00000.", "..0...", "..0...", "......"],
             ["......", "..0...", ".000..", "00000.", "..0...", "..0..."]]
for k in range(4):
    add(77 + k, "pickup-gun-%d" % (k + 1), orb(k, "y", GUN_ARROW[k % 2], {}))

# ---------------------------------------------------------------- enemies 81-103
# 81: the armoured gun pod (one frame)
add(81, "enemy-gunpod", obj(half([
    "........",
    "..ssssss",
    ".smmmmmm",
    ".smmmmmm",
    "smmppmmm",
    "smmppmgg",
    "smmmmmgg",
    "smmmmmmm",
    ".smmmmmm",
    ".sm.mmmm",
    ".sm..ssz",
    ".sm..s.z",
    "......zz",
    ".......z",
    "........",
    "........",
])))


# 82-84: the rotor copter, blades turning in three steps
def copter(k):
    body = half([
        "........",
        ".......m",
        ".......m",
        ".....rrm",
        ".......m",
        "......mm",
        ".....mmm",
        "....mmmm",
        "....mmmm",
        "....mmmm",
        ".....mgg",
        ".....mgg",
        "......gg",
        "........",
        "........",
        "........",
    ])
    img = shade(body)
    ang = k * math.pi / 3 + 0.3
    for s in (0, math.pi):
        a = ang + s
        for t in range(0, 72):
            r = t / 10.0
            put(img, int(8 + math.cos(a) * r), int(8.5 + math.sin(a) * r), 7)
    img[8][7] = img[8][8] = 1
    return outline(img, 0)


add_frames(82, "enemy-copter", copter, 3)


# 85: the closed seed pod; 86-91: once open, it spins as a six-step pinwheel
def pinwheel_mat():
    m = blank(16, 16)
    for a in range(4):
        ang = a * math.pi / 2
        for t in range(0, 65):
            r = t / 10.0
            cw = 0.9 + r * 0.35
            for s10 in range(0, int(cw * 10)):
                s = s10 / 10.0
                x = 8 + math.cos(ang) * r - math.sin(ang) * s
                y = 8 + math.sin(ang) * r + math.cos(ang) * s
                if 0 <= int(x) < 16 and 0 <= int(y) < 16:
                    m[int(y)][int(x)] = "y" if r > 4.3 else "r"
    disc(m, 8, 8, 2.2, "s")
    return m


PIN = pinwheel_mat()
seed = blank(16, 16)
disc(seed, 8, 8, 5.2, "r")
seed = shade(seed)
for x in range(4, 12):
    if seed[8][x] is not T:
        seed[8][x] = 1
put(seed, 5, 5, 7)
add(85, "enemy-seed-closed", outline(seed, 0))
for k in range(6):
    img = shade(rotate(PIN, k * 15, 0.93))
    img[7][7] = img[8][8] = 14
    add(86 + k, "enemy-pinwheel-%d" % (k + 1), outline(img, 0))

# 92-95: the crab walker, legs stepping
CRAB = [
    "........",
    "........",
    "..s.....",
    "...s....",
    "....rrrr",
    "s..rrrrr",
    ".srrrrgg",
    "..rrrrrr",
    "s.rrrrrr",
    ".srrrrrr",
    "..srrrrr",
    ".s..rrrr",
    "s.....y.",
    "........",
    "........",
    "........",
]
CRAB2 = [
    "........",
    "........",
    "...s....",
    "...s....",
    "....rrrr",
    ".s.rrrrr",
    "..rrrrgg",
    "s.rrrrrr",
    ".srrrrrr",
    "..srrrrr",
    ".s.rrrrr",
    "s...rrrr",
    "......y.",
    "........",
    "........",
    "........",
]
for k, f in enumerate([CRAB, CRAB2, CRAB, CRAB2]):
    img = obj(half(f))
    if k >= 2:
        img = flip_h(img)
        img = outline(shade(half(f)), 0)
        img[12][6] = img[12][9] = 0 if k == 2 else img[12][6]
    add(92 + k, "enemy-crab-%d" % (k + 1), img)


# 96-99: the eye, an accent-coloured orb whose iris looks round
def eye(k):
    img = blank(16, 16)
    disc(img, 8, 8, 6.3, "p")
    img = shade(img)
    disc(img, 8, 8, 3.6, 7)
    ox, oy = [(0, 1), (1, 0), (0, -1), (-1, 0)][k]
    disc(img, 8 + ox, 8 + oy, 1.8, 0)
    put(img, 7 + ox, 7 + oy, 13)
    put(img, 6, 5, 7)
    return outline(img, 0)


add_frames(96, "enemy-eye", eye)

# 100-103: the hornet drone, 8 x 8, turning
DRONE_MAT = parse(["........", "...s....", "..srs...", ".srrrs..", "..srs...", "...s....", "........", "........"])
for k in range(4):
    m = [row[:] for row in DRONE_MAT]
    arms = [[(0, 3), (6, 3), (3, 0), (3, 6)], [(1, 1), (5, 5), (5, 1), (1, 5)]][k % 2]
    for (x, y) in arms:
        m[y][x] = "m"
    img = shade(m)
    img[3][3] = 14 if k % 2 == 0 else 15
    add(100 + k, "enemy-hornet-%d" % (k + 1), outline(img, 0))

# last: the star, one pixel (only its shape counts)
STAR_INDEX = 104
add(STAR_INDEX, "star", from_rows(["7......."]))


def all_sprites():
    top = max(SPRITES)
    missing = [i for i in range(top + 1) if i not in SPRITES]
    assert not missing, missing
    return SPRITES

"""Draws the four full-screen pictures as indexed PNG files in assets/pictures/.

    python3 assets/generators/make_pictures.py

title.png  256 colours, the title of the VGA path (becomes intro.pak / intro.dac)
intro.png  16 colours for the fixed palette of the EGA title (becomes intro.lbm)
back.png   16 colours in the role colours: cockpit view, status panel in lines 150-199
final.png  16 colours, the closing picture (its own palette, roles kept)

Standard library only; the same run always writes the same bytes. The PNGs are the
sources the build compiles: carry any hand edit over into this script before running it
again. Every area is drawn in horizontal runs of one colour, since both the ILBM packing
and the title's packing only shrink runs along a line.
"""

import math
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphs5x7  # noqa: E402
from artlib import inside  # noqa: E402

W, H = 320, 200
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")


# ---------------------------------------------------------------- canvas and PNG


class Canvas:
    def __init__(self, fill=0):
        self.px = [[fill] * W for _ in range(H)]

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < W and 0 <= y < H else None

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H and c is not None:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Inclusive corners."""
        for y in range(max(0, y0), min(H - 1, y1) + 1):
            for x in range(max(0, x0), min(W - 1, x1) + 1):
                self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        self.rect(x0, y, x1, y, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, y0, x, y1, c)

    def shade(self, x0, y0, x1, y1, fn):
        """fn(x, y) gives the colour or None (leave the pixel)."""
        for y in range(max(0, y0), min(H - 1, y1) + 1):
            for x in range(max(0, x0), min(W - 1, x1) + 1):
                c = fn(x, y)
                if c is not None:
                    self.px[y][x] = c


def write_png(path, canvas, palette):
    """Indexed PNG: 4 bits a pixel for up to 16 colours, else 8."""
    depth = 4 if len(palette) <= 16 else 8
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)
        if depth == 8:
            raw.extend(row)
        else:
            for x in range(0, W, 2):
                raw.append(row[x] << 4 | row[x + 1])

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    plte = b"".join(struct.pack("BBB", *c) for c in palette)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, 3, 0, 0, 0))
    png += chunk(b"PLTE", plte)
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hexrgb(s):
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


def lerp(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def ramp(stops, n):
    """n colours along a polyline of (position 0..1, rgb) stops."""
    out = []
    for i in range(n):
        t = i / (n - 1) if n > 1 else 0
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                out.append(lerp(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0))
                break
    return out


# ---------------------------------------------------------------- shapes




def text_mask(text, sx, sy, gap=1):
    """The house 5 x 7 letters, each glyph pixel a block of sx by sy."""
    cell = (5 + gap) * sx
    w = len(text) * cell - gap * sx
    h = 7 * sy
    mask = [[False] * w for _ in range(h)]
    for i, ch in enumerate(text):
        rows = glyphs5x7.rows(ch)
        for gy in range(7):
            for gx in range(5):
                if rows[gy][gx] != "#":
                    continue
                for y in range(gy * sy, gy * sy + sy):
                    for x in range(i * cell + gx * sx, i * cell + gx * sx + sx):
                        mask[y][x] = True
    return mask


def draw_logo(cv, text, x0, y0, sx, sy, face, depth_cols, outline, top_light=None):
    """Chrome letters: face(t) colours a row by its height t in 0..1 inside the letter,
    an extrusion to the lower right in depth_cols (nearest first), an outline round it all
    and a lit top edge on every stroke."""
    mask = text_mask(text, sx, sy)
    h, w = len(mask), len(mask[0])
    d = len(depth_cols)
    body = set()
    for y in range(h):
        for x in range(w):
            if mask[y][x]:
                for k in range(d + 1):
                    body.add((x + k, y + k))
    for (x, y) in body:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if (x + dx, y + dy) not in body:
                    cv.put(x0 + x + dx, y0 + y + dy, outline)
    for k in range(d, 0, -1):
        for y in range(h):
            for x in range(w):
                if mask[y][x]:
                    cv.put(x0 + x + k, y0 + y + k, depth_cols[k - 1])
    for y in range(h):
        t = y / (h - 1)
        for x in range(w):
            if not mask[y][x]:
                continue
            c = face(t)
            if top_light is not None and (y == 0 or not mask[y - 1][x]):
                c = top_light
            cv.put(x0 + x, y0 + y, c)
    return w, h


def outline_shape(cv, pts, colour):
    """Pixels next to the shape (8 ways) that are not in it get the colour."""
    for (x, y) in pts:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if (x + dx, y + dy) not in pts:
                    cv.put(x + dx, y + dy, colour)


# The player's ship, nose up, in units of one sprite pixel (the sprite's own outline).
SHIP = [
    ("hull", [(0, 4.0), (7.2, 3.6), (7.2, 6.2), (2.2, 5.4), (-2.2, 5.4), (-7.2, 6.2),
              (-7.2, 3.6)]),
    ("hull", [(0, -2.5), (7.4, 3.8), (-7.4, 3.8)]),  # overlaps the tail: no seam
    ("body", [(0, -7.4), (1.9, -3.8), (2.3, 3.0), (1.6, 6.6), (-1.6, 6.6), (-2.3, 3.0),
              (-1.9, -3.8)]),
    ("fin", [(5.3, 3.0), (7.2, 3.6), (7.2, 6.2), (5.3, 5.9)]),
    ("fin", [(-5.3, 3.0), (-7.2, 3.6), (-7.2, 6.2), (-5.3, 5.9)]),
    ("glass", [(0, -5.4), (1.4, -3.4), (1.4, -0.2), (-1.4, -0.2), (-1.4, -3.4)]),
    ("engine", [(-1.0, 5.6), (1.0, 5.6), (1.0, 7.0), (-1.0, 7.0)]),
]
FLAME = [(-1.1, 6.8), (1.1, 6.8), (1.5, 8.5), (0.9, 11.0), (0, 14.0), (-0.9, 11.0),
         (-1.5, 8.5)]


def ship_pixels(cx, cy, scale, deg):
    """{(x, y): (material, lit 0..1)} of the big ship; lit comes from the top left."""
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    out = {}
    r = int(15 * scale)
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            dx, dy = (x + 0.5 - cx) / scale, (y + 0.5 - cy) / scale
            ux = ca * dx + sa * dy
            uy = -sa * dx + ca * dy
            hit = None
            for mat, poly in SHIP:
                if inside(ux, uy, poly):
                    hit = mat
            if hit is None and inside(ux, uy, FLAME):
                hit = "flame"
            if hit is None:
                continue
            if hit == "flame":
                lit = 1 - min(1, math.hypot(ux * 1.6, (uy - 7.5) * 0.35) / 1.9)
            elif hit == "body":
                # a ridge down the middle: the left flank faces the light
                lit = 0.82 - 0.1 * uy / 7 if ux < -0.25 else (0.5 if ux < 0.4 else 0.32)
                lit -= 0.05 * abs(ux)
            elif hit == "hull":
                lit = 0.62 - 0.045 * ux - 0.035 * uy
                if uy > 5.0:
                    lit -= 0.2  # trailing edge in its own shadow
            elif hit == "glass":
                lit = 0.95 if (ux < -0.2 and uy < -2.6) else 0.45 - 0.05 * uy
            else:
                lit = 0.7 - 0.04 * ux
            out[(x, y)] = (hit, max(0.0, min(1.0, lit)))
    return out


# ---------------------------------------------------------------- title (both paths)

LOGO_TOP = ("KRAVENTOLIMUS", 3, 3, 44, 8)     # text, sx, sy, x, y
LOGO_BIG = ("ZANDORK", 6, 6, 37, 33)
PLANET = (240, 150, 46)                          # centre and radius
RING = (92, 17, 62, 11)                          # outer a, b; inner a, b
SHIP_AT = (80, 140, 4.4, 14)                     # centre, scale, heading (degrees)


def planet_sample(x, y):
    """('planet', band 0..4, lit 0..1) / ('ring', zone 0..3, lit) / None, front to back."""
    cx, cy, r = PLANET
    oa, ob, ia, ib = RING
    fx, fy = (x + 0.5 - cx), (y + 0.5 - cy)
    e_out = (fx / oa) ** 2 + (fy / ob) ** 2
    e_in = (fx / ia) ** 2 + (fy / ib) ** 2
    in_ring = e_out <= 1 and e_in > 1
    d2 = fx * fx + fy * fy
    in_planet = d2 <= r * r
    ring_lit = 0.75 - 0.35 * fx / oa
    zone = 0 if e_out > 0.8 else (1 if e_out > 0.6 else 2)
    if 0.74 < e_out < 0.8:
        zone = 3  # the gap between the outer rings
    if in_ring and (fy > 0 or not in_planet):
        # the planet's shadow falls across the ring behind it, right of the planet
        if fy < 0 and fx > 0 and abs(fx) < r + 6:
            ring_lit *= 0.35
        return ("ring", zone, ring_lit)
    if in_planet:
        nx, ny = fx / r, fy / r
        nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
        lx, ly, lz = -0.62, -0.48, 0.62
        ln = math.sqrt(lx * lx + ly * ly + lz * lz)
        lit = max(0.0, (nx * lx + ny * ly + nz * lz) / ln)
        lat = ny + 0.08 * nx * nx
        band = int((lat + 1) * 6.5) % 5
        # a dark belt just above the ring, where the ring shades the planet
        if -0.02 < fy / r + 0.17 * (1 - (fx / oa) ** 2) - 0.02 < 0.09 and fx < 20:
            lit *= 0.55
        return ("planet", band, lit)
    return None


def star_field(seed, count, avoid):
    rnd = random.Random(seed)
    stars = []
    while len(stars) < count:
        x, y = rnd.randrange(W), rnd.randrange(H)
        if avoid(x, y):
            continue
        stars.append((x, y, rnd.random()))
    return stars


def title_scene(pal):
    """Draws the title with pal, a dict of colour functions (see title_vga, title_ega)."""
    cv = Canvas(0)
    for y in range(H):
        cv.hline(0, W - 1, y, pal["sky"](y))

    def busy(x, y):
        return planet_sample(x, y) is not None or (8 <= y <= 82 and 30 <= x <= 290)

    for (x, y, b) in star_field(7, 150, busy):
        cv.put(x, y, pal["star"](b))
    for (x, y) in [(18, 94), (300, 18), (150, 96), (12, 170), (296, 90), (170, 186)]:
        c = pal["star"](1.0)
        for dx, dy in ((0, 0), (-1, 0), (1, 0), (0, -1), (0, 1)):
            cv.put(x + dx, y + dy, c)
        for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2)):
            cv.put(x + dx, y + dy, pal["star"](0.5))

    # the planet's faint halo, then the planet and its ring
    cx, cy, r = PLANET
    cv.shade(cx - r - 4, cy - r - 4, W - 1, H - 1,
             lambda x, y: pal["halo"](y) if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <=
             (r + 3) ** 2 and x + y < cx + cy else None)
    cv.shade(cx - 100, cy - r - 2, W - 1, H - 1,
             lambda x, y: (lambda s: None if s is None else pal[s[0]](s[1], s[2]))(
                 planet_sample(x, y)))

    # the ship, outlined, with its exhaust
    sx_, sy_, scale, deg = SHIP_AT
    pix = ship_pixels(sx_, sy_, scale, deg)
    outline_shape(cv, set(p for p, (m, _) in pix.items() if m != "flame"), pal["outline"])
    for (x, y), (mat, lit) in pix.items():
        cv.put(x, y, pal[mat](lit))

    t, sx, sy, x0, y0 = LOGO_TOP
    draw_logo(cv, t, x0, y0, sx, sy, pal["face"], pal["depth"][:2], pal["logo_outline"],
              pal["top_light"])
    t, sx, sy, x0, y0 = LOGO_BIG
    draw_logo(cv, t, x0, y0, sx, sy, pal["face"], pal["depth"], pal["logo_outline"],
              pal["top_light"])
    return cv


def title_vga():
    """256 colours. The name keeps to colours 0-15: the title's fade darkens 16-254 first
    and 0-15 slowly afterwards, so the name is the last thing to go. Colour 255 is left
    unused (the fade skips it and the packing always spends three bytes on it)."""
    P = [(0, 0, 0)] * 256
    # 0-15: the name. 1-5 sky-blue to white above the chrome line, 6-11 gold below it.
    name = ["000000", "2c3c9c", "4a6ad0", "7ea4f0", "bcd6ff", "f4f8ff", "5a3418", "9a5a20",
            "d08c28", "f2bc48", "ffe08c", "fff6d0", "1a1244", "2e2470", "ffffff", "0a0818"]
    for i, h in enumerate(name):
        P[i] = hexrgb(h)
    n = 16
    sky = ramp([(0, (2, 2, 10)), (0.45, (8, 8, 34)), (0.8, (26, 14, 58)), (1, (48, 22, 74))], 48)
    P[n:n + 48] = sky
    SKY = n
    n += 48
    # planet: 5 bands x 12 light levels
    bands = [((60, 24, 14), (255, 214, 160)), ((70, 34, 20), (250, 180, 110)),
             ((50, 20, 24), (226, 140, 110)), ((66, 40, 22), (255, 226, 176)),
             ((44, 18, 18), (210, 120, 86))]
    PLAN = n
    for dark, light in bands:
        P[n:n + 12] = ramp([(0, (14, 6, 18)), (0.25, dark), (1, light)], 12)
        n += 12
    RINGC = n
    for base in [(150, 130, 120), (220, 200, 170), (190, 160, 130), (40, 30, 50)]:
        P[n:n + 8] = ramp([(0, (20, 14, 26)), (0.6, base), (1, lerp(base, (255, 250, 235), 0.6))],
                          8)
        n += 8
    HALO = n
    P[n:n + 8] = ramp([(0, (20, 12, 40)), (1, (60, 40, 90))], 8)
    n += 8
    SHIPC = n
    mats = {"hull": [(10, 14, 30), (40, 60, 110), (110, 170, 255), (225, 240, 255)],
            "body": [(10, 14, 30), (50, 70, 120), (130, 180, 250), (235, 245, 255)],
            "glass": [(4, 20, 40), (20, 90, 130), (120, 220, 250), (240, 255, 255)],
            "fin": [(30, 6, 6), (120, 20, 20), (220, 50, 40), (255, 160, 130)],
            "engine": [(60, 40, 10), (160, 120, 30), (250, 222, 64), (255, 250, 200)],
            "flame": [(120, 20, 0), (230, 90, 10), (255, 200, 60), (255, 255, 230)]}
    mat_at = {}
    for m, stops in mats.items():
        mat_at[m] = n
        P[n:n + 10] = ramp([(i / 3, c) for i, c in enumerate(stops)], 10)
        n += 10
    STAR = n
    P[n:n + 8] = ramp([(0, (60, 60, 90)), (0.6, (170, 180, 220)), (1, (255, 255, 255))], 8)
    n += 8
    OUTL = n
    P[n] = (4, 4, 12)
    n += 1
    assert n < 255 and len(P) == 256, n

    def q(lit, levels):
        return max(0, min(levels - 1, int(lit * levels)))

    face_rows = [1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11]
    pal = {
        "sky": lambda y: SKY + min(47, y * 48 // 200),
        "star": lambda b: STAR + q(b, 8),
        "halo": lambda y: HALO + min(7, max(0, (y - 96) // 8)),
        "planet": lambda band, lit: PLAN + 12 * band + q(lit, 12),
        "ring": lambda zone, lit: RINGC + 8 * zone + q(lit, 8),
        "outline": OUTL,
        "face": lambda t: face_rows[min(11, int(t * 12))],
        "depth": [13, 12, 12, 15],
        "logo_outline": 0,
        "top_light": 14,
    }
    for m, base in mat_at.items():
        pal[m] = (lambda b: lambda lit: b + q(lit, 10))(base)
    return title_scene(pal), P[:n]


# The fixed palette of the EGA title: attribute registers 0-15 hold 00 00 38 3C 38 39 03 FF
# 3B 01 00 00 38 04 3E 04, which the 200-line modes show as these colours.
EGA_TITLE = ["000000", "000000", "555555", "ff5555", "555555", "5555ff", "00aaaa", "ffffff",
             "55ffff", "0000aa", "000000", "000000", "555555", "aa0000", "ffff55", "aa0000"]


def title_ega():
    """The same picture in the ten colours the EGA title palette shows: 0 black, 2 grey,
    3 light red, 5 light blue, 6 cyan, 7 white, 8 light cyan, 9 blue, 13 red, 14 yellow."""
    def pick(levels, lit):
        return levels[max(0, min(len(levels) - 1, int(lit * len(levels))))]

    band_levels = [[9, 13, 13, 3, 3, 14], [9, 13, 13, 13, 3, 3], [9, 13, 13, 3, 3, 3],
                   [9, 13, 3, 3, 14, 14], [9, 13, 13, 13, 3, 3]]
    ring_levels = [[2, 2, 7, 7], [2, 2, 7, 7], [2, 2, 2, 7], [0, 0, 0, 0]]
    face_rows = [5, 6, 8, 7, 7, 7, 2, 13, 3, 14, 14, 7]
    pal = {
        "sky": lambda y: 0,
        "star": lambda b: 7 if b > 0.75 else 2,
        "halo": lambda y: None,
        "planet": lambda band, lit: pick(band_levels[band], lit),
        "ring": lambda zone, lit: pick(ring_levels[zone], lit),
        "outline": 0,
        "face": lambda t: face_rows[min(11, int(t * 12))],
        "depth": [9, 9, 2, 2],
        "logo_outline": 0,
        "top_light": 7,
        "hull": lambda lit: pick([0, 9, 5, 8, 7], lit),
        "body": lambda lit: pick([0, 9, 5, 8, 7], lit),
        "glass": lambda lit: pick([9, 6, 8, 7], lit),
        "fin": lambda lit: pick([0, 13, 3, 3], lit),
        "engine": lambda lit: pick([13, 14, 14], lit),
        "flame": lambda lit: pick([13, 3, 14, 7], lit),
    }
    return title_scene(pal), [hexrgb(h) for h in EGA_TITLE]


# ---------------------------------------------------------------- back.lbm

# The role colours as the previews were checked with; the game shows the panel through
# the palette of the mission being played (or the fixed EGA palette), not through these.
ROLES = ["000000", "28181c", "345424", "d23caa", "547c34", "6eaaff", "78808c", "ececec",
         "aae4fa", "20409c", "182c18", "1e1e34", "8cb054", "c82020", "fade40", "fa7c18"]

# role names for the panel
BLACK, DARK, ACCENT, SHIPBLUE, METAL, WHITE, LIGHT, DEEP, RED, YELLOW, ORANGE = \
    0, 11, 3, 5, 6, 7, 8, 9, 13, 14, 15


def bevel(cv, x0, y0, x1, y1, fill, raised=True):
    hi, lo = (WHITE, DARK) if raised else (DARK, LIGHT)
    cv.rect(x0, y0, x1, y1, fill)
    cv.hline(x0, x1, y0, hi)
    cv.vline(x0, y0, y1, hi)
    cv.hline(x0, x1, y1, lo)
    cv.vline(x1, y0, y1, lo)


def rivet(cv, x, y):
    cv.put(x, y, WHITE)
    cv.put(x + 1, y, LIGHT)
    cv.put(x, y + 1, LIGHT)
    cv.put(x + 1, y + 1, DARK)


def back_picture():
    cv = Canvas(BLACK)
    # Lines 0-149: out through the canopy, only seen for a moment on the EGA path.
    window = [(22, 150), (40, 14), (280, 14), (298, 150)]

    def canopy(x, y):
        return None if inside(x + 0.5, y + 0.5, window) else METAL

    cv.shade(0, 0, W - 1, 149, canopy)
    # frame edges: lit on the left strut, shaded on the right
    for y in range(14, 150):
        xl = 40 - (y - 14) * 18 / 136
        xr = 280 + (y - 14) * 18 / 136
        cv.put(int(xl) - 1, y, WHITE)
        cv.put(int(xl) - 2, y, LIGHT)
        cv.put(int(xr) + 1, y, DARK)
        cv.put(int(xr) + 2, y, DARK)
    cv.hline(40, 280, 13, DARK)
    cv.hline(38, 282, 12, DARK)
    cv.hline(0, W - 1, 0, LIGHT)
    for x, y in [(8, 20), (8, 60), (8, 100), (8, 140), (308, 20), (308, 60), (308, 100),
                 (308, 140), (20, 4), (100, 4), (210, 4), (296, 4)]:
        rivet(cv, x, y)
    # stars and a far planet in the window
    for (x, y, b) in star_field(11, 70, lambda x, y: y >= 148 or not inside(x + 0.5, y + 0.5,
                                                                             window)):
        cv.put(x, y, WHITE if b > 0.7 else (LIGHT if b > 0.4 else 2))
    pcx, pcy, pr = 226, 62, 22

    def far_planet(x, y):
        nx, ny = (x + 0.5 - pcx) / pr, (y + 0.5 - pcy) / pr
        if nx * nx + ny * ny > 1:
            return None
        lit = -0.6 * nx - 0.45 * ny + 0.66 * math.sqrt(1 - nx * nx - ny * ny)
        if lit < 0.05:
            return BLACK if lit < -0.2 else DEEP
        return DEEP if lit < 0.4 else (SHIPBLUE if lit < 0.8 else LIGHT)

    cv.shade(pcx - pr, pcy - pr, pcx + pr, pcy + pr, far_planet)

    # Lines 150-199: the status panel, drawn in the role colours only.
    cv.rect(0, 150, W - 1, 199, METAL)
    cv.hline(0, W - 1, 150, BLACK)
    cv.hline(0, W - 1, 151, WHITE)
    cv.hline(0, W - 1, 152, LIGHT)
    cv.hline(0, W - 1, 198, DARK)
    cv.hline(0, W - 1, 199, BLACK)
    # hazard stripes along the foot of the panel
    for y in range(193, 197):
        for x in range(W):
            cv.put(x, y, YELLOW if ((x + (196 - y)) // 6) % 2 == 0 else BLACK)
    cv.hline(0, W - 1, 192, DARK)
    cv.hline(0, W - 1, 197, LIGHT)
    # three bays, parted by grooves
    for gx in (104, 215):
        cv.vline(gx, 153, 191, DARK)
        cv.vline(gx + 1, 153, 191, LIGHT)

    # left bay: the radar scope, sunk into the panel
    bevel(cv, 8, 155, 96, 189, BLACK, raised=False)
    scx, scy = 52, 172
    for y in range(156, 189):
        for x in range(9, 96):
            fx, fy = x - scx, (y - scy) * 2.2
            d = math.hypot(fx, fy)
            if abs(d - 16) < 0.7 or abs(d - 32) < 0.7:
                cv.put(x, y, DEEP)
            elif (x == scx or y == scy) and d < 40:
                cv.put(x, y, DEEP)
    for k in range(0, 30):  # the sweep, towards the upper right
        cv.put(scx + k, scy - round(k * 0.4), SHIPBLUE)
    for (x, y, c) in [(70, 165, YELLOW), (71, 165, YELLOW), (36, 180, RED), (37, 180, RED),
                      (80, 175, RED), (81, 175, RED), (52, 172, WHITE)]:
        cv.put(x, y, c)

    # centre bay: the name plate and a row of warning lights
    bevel(cv, 114, 155, 206, 173, BLACK, raised=False)
    mask = text_mask("ZANDORK", 2, 2)
    for y, row in enumerate(mask):
        for x, on in enumerate(row):
            if on:
                cv.put(118 + x, 157 + y, WHITE if y < 7 else LIGHT)
    lights = [RED, YELLOW, ORANGE, SHIPBLUE, ACCENT, RED]
    for i, c in enumerate(lights):
        lx = 116 + i * 15
        bevel(cv, lx, 178, lx + 11, 187, BLACK, raised=False)
        cv.rect(lx + 2, 180, lx + 9, 185, c)
        cv.hline(lx + 3, lx + 5, 180, WHITE)  # a glint
    for x, y in [(108, 155), (108, 188), (210, 155), (210, 188)]:
        rivet(cv, x, y)

    # right bay: two round gauges
    for gcx, needle in ((243, -2.3), (291, -0.6)):
        gcy, gr = 171, 17
        for y in range(gcy - gr - 1, gcy + gr + 2):
            for x in range(gcx - gr - 1, gcx + gr + 2):
                d = math.hypot(x + 0.5 - gcx, y + 0.5 - gcy)
                if d <= gr - 2:
                    cv.put(x, y, BLACK)
                elif d <= gr:
                    cv.put(x, y, DARK if (y - gcy) - (x - gcx) > 0 else WHITE)
        for k in range(9):  # scale marks over the upper three quarters
            a = math.radians(-225 + k * 270 / 8)
            for rr in (gr - 5, gr - 4):
                cv.put(round(gcx + rr * math.cos(a)), round(gcy + rr * math.sin(a)),
                       RED if k == 8 else WHITE)
        for k in range(1, 11):
            cv.put(round(gcx + k * math.cos(needle)), round(gcy + k * math.sin(needle)), ORANGE)
        cv.put(gcx, gcy, METAL)
        cv.put(gcx - 1, gcy, METAL)
    for x, y in [(219, 155), (219, 188), (312, 155), (312, 188)]:
        rivet(cv, x, y)
    for x, y in [(3, 155), (3, 188)]:
        rivet(cv, x, y)
    return cv, [hexrgb(h) for h in ROLES]


# ---------------------------------------------------------------- final.lbm

# The closing picture's own colours. The status panel stays on screen below it and the
# credits are drawn over it, so the roles those use keep their colours: 0, 5, 6, 7, 8,
# 9 and 11 for the panel and the chrome letters, 13-15 for the fire digits and the lights.
# 1, 2, 3, 4, 10 and 12 turn into the evening sky.
FINAL = ["000000", "141434", "402c64", "e48a5c", "6c3a70", "6eaaff", "78808c", "ececec",
         "aae4fa", "1c2c6e", "22204c", "100e22", "b05a70", "c82020", "fade40", "fa7c18"]
F_SKY = [1, 10, 2, 4, 12, 3]   # top to horizon
HORIZON = 118


def band_row(y, y0, y1, bands):
    """The sky colour of line y: bands between y0 and y1, each change of band made over
    a few lines that alternate the two colours, so every line stays one colour."""
    n = len(bands)
    t = (y - y0) / (y1 - y0) * (n - 1)
    i = min(n - 2, int(t))
    f = t - i
    pattern = [0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1]  # mix of the next band, in order
    k = int(f * len(pattern))
    return bands[i + pattern[min(len(pattern) - 1, k)]]


def final_picture():
    cv = Canvas(0)
    for y in range(HORIZON):
        cv.hline(0, W - 1, y, band_row(y, 0, HORIZON - 1, F_SKY))
    # a few early stars, high up where the sky is darkest
    rnd = random.Random(5)
    for _ in range(26):
        x, y = rnd.randrange(W), rnd.randrange(42)
        cv.put(x, y, 6 if rnd.random() < 0.8 else 8)

    # the sun going down into the sea, cut by thin bands of haze
    sx, sy, sr = 236, HORIZON + 2, 18
    for y in range(sy - sr, HORIZON):
        gap = (HORIZON - y) < 12 and (HORIZON - y) % 3 == 1
        if gap:
            continue
        half = math.sqrt(max(0, sr * sr - (y + 0.5 - sy) ** 2))
        cv.hline(round(sx - half), round(sx + half) - 1, y, 14)
        if half > 2:
            cv.put(round(sx - half), y, 15)
            cv.put(round(sx + half) - 1, y, 15)

    # the sea: darkening bands with the sun's path broken into dashes
    for y in range(HORIZON, H):
        cv.hline(0, W - 1, y, band_row(y, HORIZON, H - 1, [12, 4, 2, 9, 9]))
    rnd = random.Random(9)
    for y in range(HORIZON + 1, 150, 2):
        depth = (y - HORIZON) / (150 - HORIZON)
        width = 10 + depth * 28
        for _ in range(2):
            cx = sx + rnd.uniform(-width, width)
            ln = rnd.randint(3, 10)
            c = 14 if depth < 0.25 else (15 if depth < 0.6 else 3)
            cv.hline(round(cx - ln / 2), round(cx + ln / 2), y, c)

    # home: the coast on the left, the town and the landing field
    def land_top(x):
        return (HORIZON - 3 - 11 * math.exp(-((x - 30) / 28.0) ** 2) -
                5 * math.exp(-((x - 100) / 32.0) ** 2) + 4 * max(0.0, (x - 120) / 30.0) ** 2)

    def shore(y):  # the coast comes nearer, so it reaches further out lower down
        return 150 + 1.7 * (y - HORIZON)

    for y in range(90, H):
        for x in range(0, W):
            if x <= shore(y) and y >= land_top(x):
                cv.put(x, y, 11)
            elif x <= shore(y) + 3 and y >= HORIZON + 2 and y % 2 == 0 and y >= land_top(x):
                cv.put(x, y, 12)  # surf along the beach
    # a rim of evening light on the hill tops
    for x in range(0, W):
        top = math.ceil(land_top(x))
        if cv.get(x, top) == 11:
            cv.put(x, top, 4)
    # town silhouettes with lit windows
    towers = [(58, 16, 12), (76, 10, 20), (88, 14, 12), (104, 8, 28), (114, 16, 14),
              (134, 10, 8)]
    rnd = random.Random(3)
    for bx, bw, bh in towers:
        base = round(land_top(bx + bw // 2)) + 3
        cv.rect(bx, base - bh, bx + bw - 1, base, 0)
        for wy in range(base - bh + 3, base - 1, 3):
            for wx in range(bx + 2, bx + bw - 2, 3):
                if rnd.random() < 0.45:
                    cv.put(wx, wy, 14)
        if bw == 8:  # the control tower: a mast and its beacon
            cv.rect(bx + 3, base - bh - 8, bx + 4, base - bh, 0)
            cv.put(bx + 3, base - bh - 9, 13)
            cv.put(bx + 4, base - bh - 9, 13)
    # the landing field on the hill, its lights lit for the ship
    pad_y = round(land_top(30)) + 4
    cv.hline(12, 48, pad_y, 6)
    for x in range(12, 49, 6):
        cv.put(x, pad_y - 1, 5)

    # the ship coming home, engines down, nose towards the field
    body = [(-15, 0), (-9, -3), (-3, -5), (7, -5), (13, -3), (15, -2), (15, 2), (6, 3),
            (-9, 2)]
    fin = [(6, -5), (11, -10), (14, -10), (13, -3)]
    canopy = [(-8, -3), (-3, -5), (1, -5), (0, -3)]
    wing = [(-3, 0), (9, 0), (12, 3), (0, 3)]
    ox, oy = 46, 76  # clear of the total time, which is drawn mid-screen
    pts = {}
    for y in range(-12, 5):
        for x in range(-16, 17):
            px, py = x + 0.5, y + 0.5
            if inside(px, py, canopy):
                pts[(ox + x, oy + y)] = 8
            elif inside(px, py, fin):
                pts[(ox + x, oy + y)] = 13 if y < -7 else 6
            elif inside(px, py, wing):
                pts[(ox + x, oy + y)] = 6
            elif inside(px, py, body):
                pts[(ox + x, oy + y)] = 7 if y < -3 else (5 if y < 0 else 6)
    outline_shape(cv, set(pts), 0)
    for (x, y), c in pts.items():
        cv.put(x, y, c)
    # the lift jets: two short flames under it
    for fx in (ox - 8, ox + 7):
        for k, c in enumerate([14, 14, 15, 15, 3]):
            cv.hline(fx - (1 if k < 3 else 0), fx + (1 if k < 2 else 0), oy + 5 + k, c)
    return cv, [hexrgb(h) for h in FINAL]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in [("title.png", title_vga), ("intro.png", title_ega),
                       ("back.png", back_picture), ("final.png", final_picture)]:
        cv, palette = make()
        write_png(os.path.join(OUT, name), cv, palette)
        print("wrote", os.path.normpath(os.path.join(OUT, name)))


if __name__ == "__main__":
    main()

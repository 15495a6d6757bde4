"""Small pixel-art toolkit shared by the asset generators.

An image is a list of rows; each pixel is a colour 0..15 or None (transparent).
Everything here is deterministic, so running a generator twice gives the same text.
"""

import math

T = None  # transparent


def blank(w, h, fill=T):
    return [[fill] * w for _ in range(h)]


def size(img):
    return len(img[0]), len(img)


def copy(img):
    return [row[:] for row in img]


def from_rows(rows, key=None):
    """Parse art rows. '.' or ' ' is transparent, hex digits are colours; `key` maps
    extra letters to colours (or to None)."""
    key = key or {}
    out = []
    for r in rows:
        line = []
        for ch in r:
            if ch in key:
                line.append(key[ch])
            elif ch in ". ":
                line.append(T)
            else:
                line.append(int(ch, 16))
        out.append(line)
    w = len(out[0])
    assert all(len(r) == w for r in out), rows
    return out


def mirror_half(rows, key=None, odd=False):
    """Left half given; the right half is its mirror image (shape only, colours kept)."""
    full = []
    for r in rows:
        full.append(r + (r[:-1] if odd else r)[::-1])
    return from_rows(full, key)


def flip_h(img):
    return [row[::-1] for row in img]


def flip_v(img):
    return [row[:] for row in img[::-1]]


def rot90(img):
    """Quarter turn clockwise."""
    w, h = size(img)
    return [[img[h - 1 - x][y] for x in range(h)] for y in range(w)]


def transpose(img):
    w, h = size(img)
    return [[img[x][y] for x in range(h)] for y in range(w)]


def rotate(img, degrees, scale=1.0, out_w=None, out_h=None):
    """Nearest-neighbour rotation (clockwise, screen coordinates) about the centre."""
    w, h = size(img)
    ow, oh = out_w or w, out_h or h
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)
    cx, cy = w / 2.0, h / 2.0
    ox, oy = ow / 2.0, oh / 2.0
    out = blank(ow, oh)
    for y in range(oh):
        for x in range(ow):
            dx, dy = (x + 0.5 - ox) / scale, (y + 0.5 - oy) / scale
            sx = ca * dx + sa * dy + cx
            sy = -sa * dx + ca * dy + cy
            ix, iy = int(math.floor(sx)), int(math.floor(sy))
            if 0 <= ix < w and 0 <= iy < h:
                out[y][x] = img[iy][ix]
    return out


def strip(img, colour=0):
    """Remove pixels of one colour (used to drop an outline before re-outlining)."""
    return [[T if p == colour else p for p in row] for row in img]


def outline(img, colour=0, diagonal=False):
    """Add a one-pixel outline round every opaque area."""
    w, h = size(img)
    out = copy(img)
    nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    if diagonal:
        nb += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    for y in range(h):
        for x in range(w):
            if img[y][x] is not T:
                continue
            for dx, dy in nb:
                xx, yy = x + dx, y + dy
                if 0 <= xx < w and 0 <= yy < h and img[yy][xx] is not T:
                    out[y][x] = colour
                    break
    return out


def paste(dst, src, x0, y0, opaque_only=True):
    w, h = size(src)
    dw, dh = size(dst)
    for y in range(h):
        for x in range(w):
            p = src[y][x]
            if p is T and opaque_only:
                continue
            xx, yy = x0 + x, y0 + y
            if 0 <= xx < dw and 0 <= yy < dh:
                dst[yy][xx] = p
    return dst


def crop(img, x0, y0, w, h):
    return [row[x0:x0 + w] for row in img[y0:y0 + h]]


def pad_to(img, w, h, x0=0, y0=0):
    return paste(blank(w, h), img, x0, y0)


def recolour(img, mapping):
    return [[mapping.get(p, p) for p in row] for row in img]


def put(img, x, y, c):
    w, h = size(img)
    if 0 <= x < w and 0 <= y < h:
        img[y][x] = c


def fill_rect(img, x0, y0, x1, y1, c):
    """Inclusive rectangle."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, c)


def disc(img, cx, cy, r, c):
    w, h = size(img)
    for y in range(h):
        for x in range(w):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = c


def shaded_disc(img, cx, cy, r, light, mid, dark, rim=None, spot=None):
    """A ball lit from the top left: light, mid and dark bands, optional spot highlight."""
    w, h = size(img)
    for y in range(h):
        for x in range(w):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            if d > r:
                continue
            lit = -(dx + dy) / (r * 1.414) + 0.25 * (1 - d / r)
            if rim is not None and d > r - 1:
                c = rim
            elif lit > 0.35:
                c = light
            elif lit > -0.25:
                c = mid
            else:
                c = dark
            img[y][x] = c
    if spot is not None:
        put(img, int(cx - r * 0.45), int(cy - r * 0.45), spot)


def line(img, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        put(img, round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)


def hash2(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def pnoise(x, y, cell, seed, period=32):
    """Value noise that repeats every `period` pixels, so tiles join without seams."""
    g = period // cell
    fx, fy = x / cell, y / cell
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)

    def v(i, j):
        return hash2(i % g, j % g, seed)

    a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx
    b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx
    return a + (b - a) * ty


def fractal(x, y, seed, cells=(8, 4), weights=(0.65, 0.35)):
    return sum(w * pnoise(x, y, c, seed + i * 17) for i, (c, w) in enumerate(zip(cells, weights)))


BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(value, x, y, shades, spread=1.0):
    """Ordered dither of value 0..1 into a list of shades (dark to light)."""
    n = len(shades)
    v = value * (n - 1)
    i = int(math.floor(v))
    f = v - i
    t = (BAYER4[y % 4][x % 4] + 0.5) / 16.0
    t = 0.5 + (t - 0.5) * spread
    if i >= n - 1:
        return shades[-1]
    if i < 0:
        return shades[0]
    return shades[i + 1] if f > t else shades[i]


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    l2 = vx * vx + vy * vy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / l2))
    return math.hypot(px - ax - t * vx, py - ay - t * vy)


def poly_dist(px, py, pts):
    return min(seg_dist(px, py, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1))


# Paths across tiles meet the tile edges centred on pixel 16. A bend is a quarter circle of
# radius 16 about the tile corner it curves round, so it leaves both edges square on and
# joins the straight pieces of its kind.
CORNERS = {"ne": (32, 0), "nw": (0, 0), "se": (32, 32), "sw": (0, 32)}


def quarter_arc(corner):
    """A bend's centre line, from its north or south edge to its east or west edge."""
    cx, cy = corner
    pts = []
    for i in range(0, 91, 3):
        a = math.radians(i)
        px = cx + (-16 * math.cos(a) if cx == 32 else 16 * math.cos(a))
        py = cy + (16 * math.sin(a) if cy == 0 else -16 * math.sin(a))
        pts.append((px, py))
    return pts


def bend(corner, reach):
    """The quarter arc carried `reach` pixels straight on past both edges, so a path drawn
    along it keeps its full width right up to the edge."""
    cx, cy = corner
    pts = quarter_arc(corner)
    (x0, y0), (x1, y1) = pts[0], pts[-1]
    first = (x0, y0 - reach) if cy == 0 else (x0, y0 + reach)
    last = (x1 + reach, y1) if cx == 32 else (x1 - reach, y1)
    return [first] + pts + [last]


def near_path(pts, reach, w=32, h=32):
    """Every pixel whose centre lies within `reach` of the polyline: x, y, the centre and
    its distance from the line. Drawing only these keeps the slow distance sums few."""
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            d = poly_dist(px, py, pts)
            if d <= reach:
                yield x, y, px, py, d


def draw_path(base, pts, style, hw):
    """A path of half-width hw along pts, over a copy of base. The style gets the distance
    d from the centre line and g, below 0 on the side towards the light (top left), so it
    can shade one bank and light the other; None from it leaves the pixel as it was."""
    img = copy(base)
    for x, y, px, py, d in near_path(pts, hw + 3):
        g = poly_dist(px + 0.7, py + 0.7, pts) - poly_dist(px - 0.7, py - 0.7, pts)
        c = style(x, y, d, g, hw, base[y][x])
        if c is not None:
            img[y][x] = c
    return img


def draw_paths(base, lines, style, hw):
    """Like draw_path, for paths that meet (a fork, a junction): the distance is to the
    nearest of the centre lines, so their banks merge where they meet and no bank of one
    is drawn across the bed of the other."""
    img = copy(base)

    def dist(px, py):
        return min(poly_dist(px, py, pts) for pts in lines)

    for y in range(len(base)):
        for x in range(len(base[0])):
            px, py = x + 0.5, y + 0.5
            d = dist(px, py)
            if d > hw + 3:
                continue
            g = dist(px + 0.7, py + 0.7) - dist(px - 0.7, py - 0.7)
            c = style(x, y, d, g, hw, base[y][x])
            if c is not None:
                img[y][x] = c
    return img


def to_text_rows(img):
    digits = "0123456789ABCDEF"
    return ["".join("." if p is T else digits[p] for p in row) for row in img]


def ground_beyond_void(base, rim_at, lip):
    """Black void above the line rim_at(x), the ground of base below it. Where the ground
    begins it shows its far lip: a thin edge in the colour lip(x) (None leaves it black),
    then two pixels of light before the ground itself."""
    img = blank(32, 32, 0)
    for x in range(32):
        b = rim_at(x)
        for y in range(32):
            yy = y + 0.5
            if yy > b + 2:
                img[y][x] = base[y][x]
            elif yy > b + 1:
                img[y][x] = 12
            elif yy > b:
                c = lip(x)
                if c is not None:
                    img[y][x] = c
    return img


def split(img, name, cols, rows):
    """Cuts a building drawn whole into its 32 x 32 tiles, row by row, named by place."""
    return [("%s-r%dc%d" % (name, r, c), crop(img, c * 32, r * 32, 32, 32))
            for r in range(rows) for c in range(cols)]


def inside(px, py, poly):
    """Whether the point lies inside the polygon (even-odd rule)."""
    c = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c

"""Landmarks: one set piece per world that no other world has, so that a player can name
the world from a single screen. They are decor, never targets: none wears the targets'
metal 6 or the fuel tank's yellow 14, and none is round and grey like a gun or a dish.

Each stands on its world's own ground tile (taken from the module that draws it), so it
joins the tiles round it on every side; what it adds lies wholly inside its tile. Light
comes from the top left and shadows fall down-right in colour 1, as everywhere.

The landmarks live in the glyph slots of "!" to "@" (37-68), which the game never draws
as text (see make_blocks.GROUPS).
"""

import math

from artlib import T, blank, copy, put, fill_rect, line, hash2

import world_built_a
import world_built_b
import world_dry_cold
import world_green

TAU = 2 * math.pi
SHADOW = 1


def shadow_of(img, mask, dx, dy, colour=SHADOW):
    """The shadow of the pixels in mask (a set of (x, y)) thrown dx, dy onto img."""
    for (x, y) in mask:
        xx, yy = x + dx, y + dy
        if 0 <= xx < 32 and 0 <= yy < 32 and (xx, yy) not in mask:
            img[yy][xx] = colour


def round_mask(cx, cy, r):
    return {(x, y) for y in range(32) for x in range(32)
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r}


def lit_round(img, cx, cy, r, light, mid, dark, rim=0):
    """A round body lit from the top left, with a dark rim."""
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            if d > r:
                continue
            lit = -(dx + dy) / (r * 1.414)
            c = light if lit > 0.3 else (mid if lit > -0.3 else dark)
            if d > r - 1 and lit < 0.1:
                c = rim
            img[y][x] = c


def thick_line(x0, y0, x1, y1, w):
    """The pixels within w / 2 of a segment."""
    out = set()
    for y in range(32):
        for x in range(32):
            px, py = x + 0.5, y + 0.5
            vx, vy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((px - x0) * vx + (py - y0) * vy) / (vx * vx + vy * vy)))
            if math.hypot(px - x0 - t * vx, py - y0 - t * vy) <= w / 2.0:
                out.add((x, y))
    return out


# ---------------------------------------------------------------- grassland: a windmill


def windmill(grass):
    """A stone tower mill from above: the round red cap, four white sails on their
    frames in a cross turned off the square, a worn ring of earth round its foot."""
    img = copy(grass)
    cx, cy = 15.5, 15.5
    for (x, y) in round_mask(cx, cy, 9.5) - round_mask(cx, cy, 7.5):
        if hash2(x, y, 901) > 0.35:
            img[y][x] = 10 if hash2(x, y, 903) > 0.6 else 2  # the trodden ring
    sails = set()
    for k in range(4):
        a = TAU * k / 4 + 0.42
        ex, ey = cx + 15 * math.cos(a), cy + 15 * math.sin(a)
        sails |= thick_line(cx, cy, ex, ey, 5.0)
    tower = round_mask(cx, cy, 6.5)
    shadow_of(img, sails | tower, 3, 3)
    for (x, y) in sails:
        # a sail is canvas on a lattice: the stock down its middle, the bars across it
        px, py = x + 0.5 - cx, y + 0.5 - cy
        along = math.hypot(px, py)
        img[y][x] = 7 if int(along) % 3 else 1
    for k in range(4):  # the stocks
        a = TAU * k / 4 + 0.42
        line(img, int(cx), int(cy), int(cx + 14 * math.cos(a)), int(cy + 14 * math.sin(a)), 1)
    lit_round(img, cx, cy, 6.5, 15, 13, 1)
    put(img, 13, 13, 7)
    fill_rect(img, 15, 15, 16, 16, 1)  # the axle's boss
    return img


# ---------------------------------------------------------------- forest: a fire lookout


def lookout(clearing):
    """A fire lookout on its four legs in a glade: the hut on top with its pyramid roof,
    the long shadow of the tower thrown across the glade."""
    img = copy(clearing)
    x0, y0, x1, y1 = 10, 8, 21, 19  # the hut
    legs = [(x0 - 2, y0 - 2), (x1 + 2, y0 - 2), (x0 - 2, y1 + 2), (x1 + 2, y1 + 2)]
    # the tower is tall: its shadow runs far down-right, legs and all
    for (lx, ly) in legs:
        for k in range(9):
            put(img, lx + 2 + k, ly + 2 + k, SHADOW)
    fill_rect(img, x0 + 7, y0 + 7, x1 + 8, y1 + 8, SHADOW)
    for (lx, ly) in legs:  # the legs, bracing from each foot to the hut
        line(img, lx, ly, (x0 + x1) // 2, (y0 + y1) // 2, 10)
        fill_rect(img, lx, ly, lx + 1, ly + 1, 1)
        put(img, lx, ly, 12)
    fill_rect(img, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 1)  # the catwalk's dark edge
    fill_rect(img, x0, y0, x1, y1, 13)
    mx, my = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    for y in range(y0, y1 + 1):  # the roof: four faces meeting at the top
        for x in range(x0, x1 + 1):
            dx, dy = x + 0.5 - mx - 0.5, y + 0.5 - my - 0.5
            if abs(dx) > abs(dy):
                c = 15 if dx < 0 else 13
            else:
                c = 15 if dy < 0 else 1
            if abs(abs(dx) - abs(dy)) < 0.8:
                # the ridges: lit on the light's side, dark on the others, so the faces
                # part on the EGA path too, which shows both reds as one
                c = 7 if dx + dy < 0 else 1
            img[y][x] = c
    fill_rect(img, x0 - 1, y0 - 1, x1 + 1, y0 - 1, 12)  # the catwalk's lit rail
    fill_rect(img, x0 - 1, y0 - 1, x0 - 1, y1 + 1, 12)
    return img


# ---------------------------------------------------------------- desert: a step pyramid


def pyramid(sand):
    """An old step pyramid half sunk in the sand: four faces in steps, the two facing the
    light bright, the two facing away in shade, a stair up the south face to the shrine
    on top, and its shadow thrown down-right on the dunes."""
    img = copy(sand)
    cx, cy, half = 15.5, 15.0, 12.5
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if max(abs(dx - 3), abs(dy - 3)) <= half and max(abs(dx), abs(dy)) > half:
                img[y][x] = SHADOW
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            m = max(abs(dx), abs(dy))
            if m > half:
                continue
            if abs(dx) >= abs(dy):
                face = "w" if dx < 0 else "e"
            else:
                face = "n" if dy < 0 else "s"
            c = {"w": 12, "n": 12, "e": 2, "s": 4}[face]
            step = int((half - m) / 2.5)
            if (half - m) % 2.5 < 0.9:  # the riser of each step
                c = {"w": 7, "n": 7, "e": 10, "s": 2}[face]
            if abs(abs(dx) - abs(dy)) < 0.7:
                c = 10 if face in ("e", "s") else 4  # the arrises where faces meet
            if face == "s" and abs(dx) < 2.6:
                c = 4 if int(y) % 2 else 10  # the stair
            if m < 3.2:
                c = 10 if m > 2.2 else (15 if step % 2 == 0 else 13)  # the shrine's roof
            img[y][x] = c
    for i in range(9):  # sand drifted against the foot of the faces
        x, y = 4 + int(hash2(i, 1, 915) * 24), 27 + int(hash2(i, 2, 915) * 2)
        put(img, x, y, 12)
    return img


# ---------------------------------------------------------------- islands: a lighthouse


def lighthouse(sea):
    """A lighthouse on a rocky headland of the south shore, out in the night sea: the
    white tower with its red band, the lamp burning in the gallery, its beam laid on the
    water to the north-east. The headland joins the shore tiles on either side."""
    img = world_green.shore(False, 12.0)
    cx, cy = 15.5, 10.5
    rock = {(x, y) for y in range(32) for x in range(32)
            if math.hypot(x + 0.5 - cx, (y + 0.5 - cy) * 1.2) <=
            7.5 + 1.0 * math.sin(3 * math.atan2(y + 0.5 - cy, x + 0.5 - cx) + 1.0)}
    # the beam: a wedge of light over the water, to the north-east
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            a = math.atan2(dy, dx)
            d = math.hypot(dx, dy)
            if 9 < d < 24 and abs(a + 0.6) < 0.2 and (x + y) % 2 == 0 and sea[y][x] is not None \
                    and img[y][x] in (0, 9, 11):
                img[y][x] = 14 if d < 12 else 8
    shadow_of(img, rock, 1, 2)
    for (x, y) in rock:
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        lit = -(dx + dy)
        img[y][x] = 12 if lit > 6 else (4 if lit > -3 else 2)
        if hash2(x, y, 923) > 0.85:
            img[y][x] = 10
    tower = round_mask(cx, cy, 5.6)
    shadow_of(img, tower, 4, 4)
    lit_round(img, cx, cy, 5.6, 7, 8, 13, 1)
    for (x, y) in round_mask(cx, cy, 5.6) - round_mask(cx, cy, 4.2):
        if img[y][x] != 1:
            img[y][x] = 13  # the red gallery band
    lit_round(img, cx, cy, 2.8, 14, 14, 15, 15)
    put(img, int(cx) - 1, int(cy) - 1, 7)
    return img


# ---------------------------------------------------------------- ice: a snowcat shed


def snowcat_shed(snow):
    """A round-roofed shed on the ice: a ribbed half-barrel roof, its open end to the
    south with a dark doorway, the tracks of the snowcats running out of it."""
    img = copy(snow)
    x0, x1, y0, y1 = 5, 25, 2, 22
    for x in range(8, 24):  # two sets of tracks out of the door, down the tile
        if x in (9, 10, 13, 14, 17, 18, 21, 22):
            for y in range(y1 + 1, 32):
                if y % 3:
                    img[y][x] = 10 if x in (9, 14, 17, 22) else 2
    fill_rect(img, x0 + 3, y0 + 3, x1 + 3, y1 + 2, SHADOW)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            t = (x - x0) / float(x1 - x0)  # across the barrel, the light from the left
            c = 7 if t < 0.15 else (8 if t < 0.35 else (12 if t < 0.6 else (4 if t < 0.82 else 2)))
            if (y - y0) % 4 == 3:
                c = {7: 8, 8: 12, 12: 4, 4: 2, 2: 10}[c]  # the roof's ribs
            img[y][x] = c
    fill_rect(img, x0, y0, x1, y0, 10)
    fill_rect(img, x0, y1 - 1, x1, y1, 10)  # the front wall
    fill_rect(img, 9, y1 - 2, 22, y1, 0)  # the open door
    fill_rect(img, x0 - 1, y0, x0 - 1, y1, 1)
    fill_rect(img, x1 + 1, y0, x1 + 1, y1, 1)
    put(img, x0 + 1, y1 - 1, 13)  # a warning lamp by the door
    put(img, x1 - 1, y1 - 1, 13)
    return img


# ---------------------------------------------------------------- city: a water tower


def water_tower(roof):
    """A water tower on the roofs: the round tank on its legs, a cone roof with its seams
    and a ladder, the tall shadow of legs and tank thrown down-right over the roof."""
    img = copy(roof)
    cx, cy, r = 13.5, 13.5, 8.5
    tank = round_mask(cx, cy, r)
    legs = [(cx - 7, cy + 7), (cx + 7, cy + 7), (cx - 7, cy - 7), (cx + 7, cy - 7)]
    shadow_of(img, round_mask(cx + 6, cy + 6, r), 0, 0)
    for (lx, ly) in legs:
        line(img, int(lx) + 1, int(ly) + 1, int(lx) + 8, int(ly) + 8, SHADOW)
        fill_rect(img, int(lx), int(ly), int(lx) + 1, int(ly) + 1, 10)  # the feet
    for (x, y) in tank:
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        d = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        lit = -(dx + dy) / (d * 1.414 + 0.01)
        c = 15 if lit > 0.35 else (13 if lit > -0.35 else 1)
        if int((a + math.pi) / TAU * 12) % 2 == 0 and 2 < d < r - 1.5:
            c = {15: 7, 13: 15, 1: 13}[c]  # the cone's seams
        if d > r - 1.2:
            c = 7 if lit > 0.2 else (13 if lit > -0.4 else 0)  # the rim
        if d < 1.5:
            c = 7  # the finial
        img[y][x] = c
    for k in range(2, int(r)):  # the ladder down the lit side
        put(img, int(cx - k * 0.7), int(cy + k * 0.7), 1)
    return img


# ---------------------------------------------------------------- volcanic: a cinder cone


def cinder_cone(basalt):
    """A cinder cone on the field: its slopes of black ash, lit on the top left, a crater
    of lava glowing in its mouth and a tongue of lava breaching its lower rim."""
    img = copy(basalt)
    cx, cy, R = 15.0, 14.5, 13.5
    cone = round_mask(cx, cy, R)
    shadow_of(img, cone, 2, 2)
    for (x, y) in cone:
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        d = math.hypot(dx, dy)
        lit = -(dx + dy) / (d * 1.414 + 0.01)
        if d < 5.0:
            c = 14 if d < 2.5 else (15 if hash2(x, y, 931) > 0.3 else 13)
        elif d < 6.2:
            c = 1 if lit > 0 else 13  # the crater's inner wall
        elif d < 7.4:
            c = 12 if lit > 0 else 4  # the crater's lip
        else:
            # ribs of ash running down the slope
            rib = math.sin(math.atan2(dy, dx) * 9 + d * 0.4)
            c = 4 if lit > 0.45 else (2 if lit > -0.1 else (10 if lit > -0.6 else 1))
            if rib > 0.75:
                c = {4: 2, 2: 10, 10: 1, 1: 0}[c]
        img[y][x] = c
    for k in range(5, 17):  # the breach: lava running out to the south-east
        bx, by = cx + k * 0.55, cy + k * 0.85
        for (x, y) in ((int(bx), int(by)), (int(bx) + 1, int(by))):
            if 0 <= x < 31 and 0 <= y < 31:
                img[y][x] = 15 if k % 3 else 14
                put(img, x + 1, y + 1, 1)
    return img


# ---------------------------------------------------------------- station: a docking arm


def docking_arm():
    """A docking arm reaching out from the deck's rim into space, a tug moored at its
    end: the tube of the arm with its joints, the collar and the tug's lit hull. Space
    round it stays black, so the stars show."""
    img = blank(32, 32, 0)
    ax = 12  # off the middle, so the columns on its right are bare black and need no record
    for y in range(12, 32):  # the arm: a tube in sections, lit on its left
        for x in range(ax - 3, ax + 3):
            c = 12 if x == ax - 3 else (4 if x < ax + 1 else 2)
            if y % 6 == 0:
                c = 10 if x > ax - 3 else 4  # joints between sections
            img[y][x] = c
        put(img, ax + 3, y, 1)
    fill_rect(img, ax - 5, 10, ax + 4, 13, 10)  # the collar
    fill_rect(img, ax - 5, 10, ax + 4, 10, 12)
    # the tug: a stubby hull, nose to the arm, lit from the top left
    for y in range(1, 10):
        for x in range(ax - 6, ax + 6):
            dx = x + 0.5 - ax
            w = 6 if y > 2 else 4
            if abs(dx) > w:
                continue
            c = 7 if dx < -3 else (8 if dx < 1 else (9 if dx < 4 else 1))
            img[y][x] = c
    fill_rect(img, ax - 2, 3, ax + 1, 5, 9)  # the cockpit
    put(img, ax - 2, 3, 7)
    for x in (ax - 5, ax + 4):  # running lights
        put(img, x, 8, 13 if x < ax else 14)
    for y in (5, 6):
        for x in (ax - 9, ax - 8, ax - 7, ax + 7, ax + 8):  # stubby wings with a lit edge
            put(img, x, y, 12 if y == 5 else 2)
    return img


# ---------------------------------------------------------------- crystal: a derrick


def derrick(waste):
    """A mining derrick over a bore in the wastes: a square lattice tower (its shadow long
    on the ash), the bore glowing below it, a chute running off to a heap of cut crystal."""
    img = copy(waste)
    x0, y0, x1, y1 = 3, 3, 20, 20
    # the tower's shadow: a long lattice square thrown down-right
    for k in range(6, 12):
        for i in range(x0, x1 + 1, 3):
            put(img, i + k, y1 + k - 5, SHADOW)
            put(img, x1 + k - 5, i + k, SHADOW)
    # the heap of crystal at the end of the chute
    for (x, y, h) in ((25, 28, 6), (28, 29, 4), (22, 30, 3), (28, 25, 4)):
        for j in range(h):
            w = (h - j) // 2
            for i in range(x - w, x + w + 1):
                put(img, i + 1, y - j + 1, SHADOW)
        for j in range(h):
            w = (h - j) // 2
            for i in range(x - w, x + w + 1):
                put(img, i, y - j, 8 if i < x else (7 if i == x else 9))
    # the chute
    for k in range(0, 6):
        fill_rect(img, x1 + k - 1, y1 + k - 1, x1 + k, y1 + k - 1, 10 if k % 2 else 12)
        put(img, x1 + k + 1, y1 + k, SHADOW)
    # the bore, glowing violet in the middle of the tower
    mx, my = (x0 + x1) / 2.0 + 0.5, (y0 + y1) / 2.0 + 0.5
    for (x, y) in round_mask(mx, my, 4.6):
        img[y][x] = 9 if math.hypot(x + 0.5 - mx, y + 0.5 - my) > 1.6 else 8
    # the lattice: the square frame, its cross braces, the corner posts
    for i in range(x0, x1 + 1):
        for (x, y) in ((i, y0), (i, y1), (x0, i), (x1, i)):
            img[y][x] = 12 if (x == x0 or y == y0) else 10
    for k in range(0, x1 - x0 + 1):
        for (x, y) in ((x0 + k, y0 + k), (x1 - k, y0 + k)):
            if abs(x + 0.5 - mx) + abs(y + 0.5 - my) > 6.0:
                img[y][x] = 2 if (x + y) % 2 else 10
    for (x, y) in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        fill_rect(img, x - 1, y - 1, x + 1, y + 1, 1)
        put(img, x - 1, y - 1, 12)
    return img


# ---------------------------------------------------------------- fortress: the crest


def crest(deck):
    """The keep's crest set into the deck: a shield of dark inlay, a lit rim, crossed
    bars and a star in red paint, worn at the edges."""
    img = copy(deck)
    cx = 16.0

    def shield(x, y):
        if y < 5 or y > 28:
            return False
        half = 10.5 if y < 17 else 10.5 * math.sqrt(max(0.0, (28 - y) / 11.0))
        return abs(x - cx) <= half

    for y in range(32):
        for x in range(32):
            px, py = x + 0.5, y + 0.5
            if not shield(px, py):
                if shield(px - 1.5, py - 1.5):
                    img[y][x] = SHADOW
                continue
            inner = shield(px - 1, py) and shield(px + 1, py) and shield(px, py - 1) and \
                shield(px, py + 1)
            if not inner:
                img[y][x] = 12 if (px < cx and py < 20) else 10
                continue
            c = 1 if (x + y) % 2 else 10  # the dark inlay
            if abs((px - cx) - (py - 16.5)) < 1.3 or abs((px - cx) + (py - 16.5)) < 1.3:
                c = 13  # the crossed bars
            img[y][x] = c
    # a star at the crossing, and the worn paint
    for (x, y) in ((16, 12), (15, 13), (16, 13), (17, 13), (14, 14), (15, 14), (16, 14),
                   (17, 14), (18, 14), (15, 15), (16, 15), (17, 15), (15, 16), (17, 16)):
        img[y][x] = 15
    for i in range(10):
        x, y = 7 + int(hash2(i, 1, 941) * 18), 8 + int(hash2(i, 2, 941) * 16)
        if img[y][x] == 13:
            img[y][x] = 10
    return img


def tiles():
    green = world_green.tiles()
    dry = world_dry_cold.tiles()
    built = world_built_a.tiles()
    rock = world_built_b.tiles()
    return {
        37: ("grassland-windmill", windmill(green[0][1])),
        38: ("forest-lookout", lookout(green[11][1])),
        39: ("desert-pyramid", pyramid(dry[19][1])),
        40: ("islands-lighthouse", lighthouse(green[13][1])),
        41: ("ice-snowcat-shed", snowcat_shed(dry[19][1])),
        42: ("city-water-tower", water_tower(built[106][1])),
        43: ("volcanic-cinder-cone", cinder_cone(rock[120][1])),
        44: ("station-docking-arm", docking_arm()),
        45: ("crystal-derrick", derrick(dry[19][1])),
        46: ("fortress-crest", crest(rock[129][1])),
    }

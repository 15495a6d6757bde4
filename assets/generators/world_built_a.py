"""The city of metal roofs (mission 6) and the orbital station (mission 8).

Both worlds are built of the same metal plate, drawn in the colour roles: the city's
palette makes it rusty roof sheeting between dark streets, the station's makes it a
cold hull over open space. So the plate tiles, the deck edges and the trusses serve
both worlds, and the slots left over go to the streets and the solar wings.

Plate colour 4 is the ground every target stands on; the fine detail on it (seams,
ribbing, rivets) uses only the dark shades 2 and 1 and the mid-tone 6 close to 4, so
a two-pixel white shot never hides in it. Features sit wholly inside a tile with a
margin of plain plate round them, so the plates join in any order without a seam.
Streets and trusses meet every tile edge centred on pixel 16, so pieces of one kind
join end to end.
"""

import math

from artlib import T, CORNERS, blank, copy, put, fill_rect, hash2, pnoise, poly_dist, transpose, bend

# ---------------------------------------------------------------- the plate


def plain_plate():
    return blank(32, 32, 4)


def panel(img, x0, y0, x1, y1):
    """A plate panel proud of the sheet: lit top and left rims, dark bottom and right."""
    fill_rect(img, x0, y0, x1, y0, 6)
    fill_rect(img, x0, y0, x0, y1, 6)
    fill_rect(img, x0 + 1, y1, x1, y1, 2)
    fill_rect(img, x1, y0 + 1, x1, y1, 2)


def rivets(img, x0, y0, x1, y1, step=4):
    """A row or column of rivet heads: one dark pixel under a mid-tone one."""
    if y0 == y1:
        for x in range(x0, x1 + 1, step):
            put(img, x, y0, 6)
            put(img, x + 1, y0 + 1, 2)
    else:
        for y in range(y0, y1 + 1, step):
            put(img, x0, y, 6)
            put(img, x0 + 1, y + 1, 2)


def ribbed(img, x0, y0, x1, y1):
    """Corrugated sheet: soft ribs of 6 on 4, never a light line a shot could hide in."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = 6 if (x - x0) % 3 == 0 else 4
    panel(img, x0 - 1, y0 - 1, x1 + 1, y1 + 1)


def plate():
    """The quietest plate, the one laid most: open roof, weathered in broad patches that
    run on across its edges, the end of one sheet and a few rivets off the middle.
    No object of its own, so a field of it reads as one roof rather than squares each
    with a motif; the ventilators and skylights of the other plates stand where the map
    puts them."""
    img = plain_plate()
    for y in range(32):
        for x in range(32):
            v = pnoise(x, y, 16, 19) * 0.6 + pnoise(x, y, 4, 23) * 0.4
            if v > 0.7 and hash2(x, y, 29) > 0.55:
                img[y][x] = 2  # weathered sheet, darker plate rather than a pattern
    for x in range(9, 32):  # the lapped end of a sheet, lit lip over its shade
        img[21][x] = 12 if x % 7 else 2
        img[22][x] = 2
    rivets(img, 3, 24, 28, 24, 7)
    rivets(img, 26, 3, 26, 17, 7)
    return img


def shadowed_box(img, x0, y0, x1, y1, top=6, lit=12, dark=2, cast=1, depth=2):
    """A box standing on the plate, with its shadow cast down and right."""
    fill_rect(img, x0 + depth, y0 + depth, x1 + depth, y1 + depth, cast)
    fill_rect(img, x0, y0, x1, y1, top)
    fill_rect(img, x0, y0, x1, y0, lit)
    fill_rect(img, x0, y0, x0, y1, lit)
    fill_rect(img, x0 + 1, y1, x1, y1, dark)
    fill_rect(img, x1, y0 + 1, x1, y1, dark)


def louvres(img, x0, y0, x1, y1):
    """A roof ventilator seen from above: a long low box with slats across it. Square and
    slatted, so it never passes for a radar dish or a gun."""
    shadowed_box(img, x0, y0, x1, y1)
    for y in range(y0 + 2, y1 - 1, 2):
        fill_rect(img, x0 + 2, y, x1 - 2, y, 11)


def plate_vents():
    """Plant on the roof: ventilators and a duct, strung along one side of the tile."""
    img = plain_plate()
    louvres(img, 4, 4, 13, 13)
    louvres(img, 18, 17, 27, 28)
    shadowed_box(img, 4, 18, 9, 26)
    fill_rect(img, 6, 20, 7, 24, 11)
    # a duct from the first ventilator to the second, lying on the plate
    fill_rect(img, 14, 8, 22, 9, 6)
    fill_rect(img, 15, 10, 23, 10, 2)
    fill_rect(img, 21, 10, 22, 16, 6)
    fill_rect(img, 23, 10, 23, 16, 2)
    rivets(img, 27, 4, 27, 13, 3)
    return img


def plate_window():
    """A skylight on a roof, a viewport on the hull: a long pane of glass in a lit frame,
    set low and to the left of its plate rather than in the middle, so that rows of them
    do not print a grid of squares over the roofs."""
    img = plain_plate()
    x0, y0, x1, y1 = 2, 13, 22, 26
    fill_rect(img, x0 + 2, y0 + 2, x1 + 2, y1 + 2, 1)  # shadow of the raised frame
    fill_rect(img, x0, y0, x1, y1, 6)
    fill_rect(img, x0, y0, x1, y0, 12)
    fill_rect(img, x0, y0, x0, y1, 12)
    fill_rect(img, x0 + 1, y1, x1, y1, 2)
    fill_rect(img, x1, y0 + 1, x1, y1, 2)
    for y in range(y0 + 2, y1 - 1):
        for x in range(x0 + 2, x1 - 1):
            if (x - x0 - 2) % 6 == 5:
                img[y][x] = 2  # the glazing bars
            else:
                img[y][x] = 9
    # one soft reflection across the glass, in wide strokes
    for y in range(y0 + 2, y1 - 1):
        for x in range(x0 + 2, x1 - 1):
            if img[y][x] == 9 and 26 <= x - x0 + y - y0 <= 28:
                img[y][x] = 8 if x - x0 + y - y0 == 27 else 6
    for x in range(6, 32):  # the lapped end of a sheet above it, as on the open plate
        img[6][x] = 12 if x % 7 else 2
        img[7][x] = 2
    rivets(img, 27, 11, 27, 29, 6)
    return img


# ---------------------------------------------------------------- trusses over the void


def truss_ns(img, y0=0, y1=31):
    """A truss 12 pixels wide (x 10-21) running north to south, open to the stars."""
    for y in range(y0, y1 + 1):
        img[y][10] = 12
        img[y][11] = 4
        img[y][20] = 4
        img[y][21] = 2
        k = y % 16
        if k in (0, 1):
            fill_rect(img, 12, y, 19, y, 4 if k == 0 else 10)
            continue
        # the bracing zigzags across, two pixels wide
        t = k if k < 8 else 16 - k
        bx = 12 + int(round(t * 7 / 8.0))
        put(img, bx, y, 4)
        put(img, bx + 1 if bx < 19 else bx - 1, y, 10)
    return img


def girder_ns():
    return truss_ns(blank(32, 32, 0))


def girder_ew():
    return transpose(girder_ns())


def girder_cross():
    img = girder_ns()
    ew = girder_ew()
    for y in range(32):
        for x in range(32):
            if ew[y][x] != 0:
                img[y][x] = ew[y][x]
    # the node where the trusses meet: a plated hub
    shadowed_box(img, 9, 9, 22, 22, top=4, lit=12, dark=2, cast=0, depth=0)
    fill_rect(img, 12, 12, 19, 19, 6)
    fill_rect(img, 13, 13, 19, 19, 2)
    fill_rect(img, 13, 13, 18, 18, 4)
    for (x, y) in ((11, 11), (20, 11), (11, 20), (20, 20)):
        put(img, x, y, 2)
    return img


def solar_panel():
    """Solar wings either side of an east-west truss, held on struts."""
    img = girder_ew()
    for (y0, y1) in ((1, 7), (24, 30)):
        # struts from the truss to the wing
        for sx in (8, 23):
            for y in range(min(y1, 10), max(y0, 21) + 1):
                if img[y][sx] == 0:
                    img[y][sx] = 6
                    img[y][sx + 1] = 2
        fill_rect(img, 2, y0, 29, y1, 11)
        for y in range(y0 + 1, y1):
            for x in range(3, 29):
                img[y][x] = 11 if (x - 3) % 5 == 4 or (y - y0) % 3 == 0 else 9
        fill_rect(img, 2, y0, 29, y0, 6)
        fill_rect(img, 2, y0, 2, y1, 6)
        put(img, 5, y0 + 1, 8)
        put(img, 6, y0 + 1, 8)
    return img


def plate_above_void():
    """The deck ends in a ledge two thirds down; a truss stub hangs from it in the middle
    to meet a girder-ns below."""
    img = blank(32, 32, 0)
    fill_rect(img, 0, 0, 31, 18, 4)
    rivets(img, 2, 14, 30, 14, 4)
    fill_rect(img, 0, 19, 31, 19, 6)  # the ledge's rim catches the light
    fill_rect(img, 0, 20, 31, 23, 2)  # the face of the deck
    for x in range(3, 32, 8):
        fill_rect(img, x, 21, x + 2, 22, 11)  # ports in the face
    fill_rect(img, 0, 24, 31, 24, 1)
    truss_ns(img, 25, 31)
    # the stub's mounting plate
    fill_rect(img, 9, 24, 22, 25, 6)
    fill_rect(img, 9, 26, 22, 26, 2)
    return img


def void_above_plate():
    """Open space above, the deck below it; a truss stub rises from the rim."""
    img = blank(32, 32, 0)
    truss_ns(img, 0, 10)
    fill_rect(img, 9, 9, 22, 10, 6)
    fill_rect(img, 0, 11, 31, 11, 12)  # the far rim, lit from the top left
    fill_rect(img, 0, 12, 31, 31, 4)
    fill_rect(img, 0, 12, 31, 12, 6)
    rivets(img, 2, 16, 30, 16, 4)
    return img


# ---------------------------------------------------------------- streets between the roofs


def centreline(kind):
    if kind == "ns":
        return [(16, y) for y in (-8, 40)]
    if kind == "ew":
        return [(x, 16) for x in (-8, 40)]
    return bend(CORNERS[kind], 8)


HW = 5.0  # half the width of the asphalt: streets are 10 pixels wide between the kerbs


def along(kind, x, y):
    """Distance along the street, for the dashes of the centre line."""
    if kind == "ns":
        return y
    if kind == "ew":
        return x
    cx, cy = CORNERS[kind]
    return abs(math.atan2(y + 0.5 - cy, x + 0.5 - cx)) * 16


def street_pixel(kind, x, y, base):
    pts = centreline(kind)
    px, py = x + 0.5, y + 0.5
    d = poly_dist(px, py, pts)
    if d > HW + 2:
        return None
    # which side: up-left of the centre line (towards the light) or down-right of it
    g = poly_dist(px + 0.7, py + 0.7, pts) - poly_dist(px - 0.7, py - 0.7, pts)
    if d < HW:
        if g < 0 and d > HW - 2.5:
            return 1  # shadow of the building on the lit side
        if d < 0.8 and along(kind, x, y) % 12 < 6:
            return 2  # worn centre line, too dull to pass for a shot
        return 11
    if d < HW + 1:
        return 2 if g < 0 else 12  # roof edge: in shade, or its parapet in the light
    return 1 if g < 0 else base  # the parapet's own shadow on the roof


def street(kind, base=None):
    base = base or plain_plate()
    img = copy(base)
    for y in range(32):
        for x in range(32):
            c = street_pixel(kind, x, y, base[y][x])
            if c is not None:
                img[y][x] = c
    return img


def street_crossing():
    base = plain_plate()
    img = copy(base)
    for y in range(32):
        for x in range(32):
            a = street_pixel("ns", x, y, base[y][x])
            b = street_pixel("ew", x, y, base[y][x])
            inside_ns = abs(x + 0.5 - 16) < HW
            inside_ew = abs(y + 0.5 - 16) < HW
            if inside_ns or inside_ew:
                c = 11
                if (inside_ns and x + 0.5 < 16 - HW + 2.5) or (inside_ew and y + 0.5 < 16 - HW + 2.5):
                    c = 1
                if inside_ns and inside_ew:
                    c = 11
                # zebra crossings on the four arms, dull so they read as paint, not shots
                if inside_ns and not inside_ew and (3 <= y <= 6 or 25 <= y <= 28) and x % 3 != 0:
                    c = 2
                if inside_ew and not inside_ns and (3 <= x <= 6 or 25 <= x <= 28) and y % 3 != 0:
                    c = 2
                img[y][x] = c
            elif a is not None and b is not None:
                img[y][x] = max(a, b, key=lambda v: {1: 3, 2: 2, 12: 1}.get(v, 0))
            elif a is not None:
                img[y][x] = a
            elif b is not None:
                img[y][x] = b
    # the corner kerbs meet as corners of four blocks
    for (x, y, c) in ((10, 10, 2), (21, 10, 12), (10, 21, 12), (21, 21, 12)):
        put(img, x, y, c)
    return img


# ---------------------------------------------------------------- the slots

TILES = [
    (106, "plate", plate),
    (107, "plate-vents", plate_vents),
    (108, "plate-window", plate_window),
    (109, "plate-above-void", plate_above_void),
    (110, "void-above-plate", void_above_plate),
    (111, "street-ns", lambda: street("ns")),
    (112, "street-ew", lambda: street("ew")),
    (113, "street-crossing", street_crossing),
    (114, "street-bend-n-e", lambda: street("ne")),
    (115, "street-bend-w-s", lambda: street("sw")),
    (116, "girder-ns", girder_ns),
    (117, "girder-ew", girder_ew),
    (118, "solar-panel", solar_panel),
    (119, "girder-cross", girder_cross),
]


def tiles():
    out = {}
    for index, name, draw in TILES:
        # The mid-tone 6 is the targets' metal, and the EGA path shows it cyan: roofs,
        # hulls, streets and trusses take the terrain's light shade in its place, so that
        # no vent or rivet looks like a gun and no street like a river.
        img = [[12 if p == 6 else p for p in row] for row in draw()]
        assert len(img) == 32 and all(len(r) == 32 for r in img), name
        assert all(p is T or 0 <= p <= 15 for r in img for p in r), name
        out[index] = (name, img)
    return out

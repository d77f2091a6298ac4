"""The three birthday cakes and every layer drawn on them: bare sponge, creams, patterns, the
princess doll, the photos, the outline masks.  All of it is drawn in one frame (screen units of the
decorating table), so the layers line up wherever the scenes put them."""
import math

import cairo

import catalogue

from .canvas import (Rng, dark, flat, hexc, light, line, mix, p_ellipse, p_heart, p_poly, p_rrect,
                     p_smooth, p_star, p_flower, shape, shine, unlit, stroke_path, text, glow, layer_to_screen_y as LY)

CX = 385.0

CREAMS = [
    ("strawberry", hexc("#ff8fbf")),
    ("chocolate", hexc("#8b4a2b")),
    ("vanilla", hexc("#fff0c4")),
    ("mint", hexc("#8fe3bd")),
    ("blueberry", hexc("#8ea2ff")),
    ("lemon", hexc("#ffe35e")),
    ("orange", hexc("#ffa95c")),
    ("lavender", hexc("#c49cff")),
    ("bubblegum", hexc("#7fd8ff")),
    ("rainbow", hexc("#ff9bd0")),
]
RAINBOW = [hexc(h) for h in ("#ff8fa8", "#ffc46b", "#fff07a", "#9be89b", "#8fd0ff", "#c3a1ff")]
SPONGE = hexc("#f0b867")
CRUST = hexc("#c98438")
BROWNIE = hexc("#7b4427")
BROWNIE_CRUST = hexc("#5c2f1a")

# ------------------------------------------------------------------ geometry (screen units)

# princess skirt.  It was first drawn between the layer heights 485 (hem) and 905 (waist); SK maps those
# heights to where the skirt stands now, so that the whole dressed cake, plate to crown, fits the
# finished picture (a window-sized render of the layer, unsquashed: layer heights 0..1024) and, shown
# on the cake-ready board at 0.45, stands clear of the board's buttons.
SKIRT_HEM, SKIRT_WAIST = 578.0, 862.0


def SK(y_first):
    return SKIRT_HEM + (y_first - 485.0) * (SKIRT_WAIST - SKIRT_HEM) / (905.0 - 485.0)


# (layer y, half width)
SKIRT = [(SK(485), 162), (SK(505), 168), (SK(560), 166), (SK(640), 153), (SK(700), 136), (SK(760), 114), (SK(820), 90),
         (SK(870), 68), (SK(905), 50)]


def _skirt_pts(grow=0.0):
    left = [(CX - hw - grow, LY(y)) for y, hw in SKIRT]
    right = [(CX + hw + grow, LY(y)) for y, hw in reversed(SKIRT)]
    return left, right


def path_skirt(ctx, grow=0.0, hem=14.0):
    left, right = _skirt_pts(grow)
    ytop = LY(SKIRT[-1][0]) - grow
    ybot = LY(SKIRT[0][0]) + grow
    ctx.move_to(*left[0])
    # left side up
    pts = left
    for i in range(1, len(pts)):
        x0, y0 = pts[i - 1]
        x1, y1 = pts[i]
        ctx.curve_to(x0, (2 * y0 + y1) / 3, x1, (y0 + 2 * y1) / 3, x1, y1)
    # waist top (a shallow ellipse)
    x_l, x_r = left[-1][0], right[0][0]
    ctx.curve_to(x_l + 10, ytop - 10, x_r - 10, ytop - 10, x_r, ytop)
    for i in range(1, len(right)):
        x0, y0 = right[i - 1]
        x1, y1 = right[i]
        ctx.curve_to(x0, (2 * y0 + y1) / 3, x1, (y0 + 2 * y1) / 3, x1, y1)
    # hem: bulging bottom
    ctx.curve_to(right[-1][0] - 40, ybot + hem, left[0][0] + 40, ybot + hem, left[0][0], ybot)
    ctx.close_path()


def skirt_hw(y_layer):
    for (ya, ha), (yb, hb) in zip(SKIRT, SKIRT[1:]):
        if ya <= y_layer <= yb:
            t = (y_layer - ya) / (yb - ya)
            return ha + (hb - ha) * t
    return SKIRT[0][1] if y_layer < SKIRT[0][0] else SKIRT[-1][1]


# box cakes: front face x0..x1 between yf (top edge) and yb (bottom); top face back edge yk, inset dx.
# The photo cake has a taller front face: its photo stands there, below the birthday tag's place.
BOX = {
    2: dict(x0=205, x1=565, yf=398, yb=516, yk=298, dx=28),
    3: dict(x0=195, x1=571, yf=418, yb=518, yk=328, dx=24),
}

# the plate each cake stands on (screen units): centre, half width, half depth
PLATE = {1: (CX, 468.0, 186.0, 18.0), 2: (CX, 518.0, 214.0, 20.0), 3: (CX - 2, 520.0, 216.0, 20.0)}
PLATE_TOP = hexc("#f7f9fc")
PLATE_RIM = hexc("#dde5f1")


def path_plate(ctx, c, grow=0.0):
    x, y, rx, ry = PLATE[c]
    # the top face and the rim below it, as one outline
    ctx.move_to(x - rx - grow, y)
    ctx.curve_to(x - rx - grow, y - ry * 1.33 - grow, x + rx + grow, y - ry * 1.33 - grow, x + rx + grow, y)
    ctx.line_to(x + rx + grow, y + 7)
    ctx.curve_to(x + rx + grow, y + 7 + ry * 1.33 + grow, x - rx - grow, y + 7 + ry * 1.33 + grow, x - rx - grow, y + 7)
    ctx.close_path()


def draw_plate(ctx, c):
    """The cake board: a round porcelain plate with a pink band, under every layer of the cake."""
    x, y, rx, ry = PLATE[c]
    shape(ctx, lambda k: path_plate(k, c), PLATE_RIM, lw=4.5, shade=0.22, shade_off=(0, -5), hl=0.0)
    shape(ctx, lambda k: p_ellipse(k, x, y, rx - 1, ry - 1), PLATE_TOP, lw=3.5, shade=0.0, hl=0.55, hl_pos=(0.3, 0.25))
    stroke_path(ctx, lambda k: p_ellipse(k, x, y, rx - 13, ry - 6), hexc("#ffc3dc"), 3.5)


def path_box(ctx, c, grow=0.0):
    b = BOX[c]
    x0, x1, yf, yb, yk, dx = b["x0"] - grow, b["x1"] + grow, b["yf"], b["yb"] + grow, b["yk"] - grow, b["dx"]
    r = 16
    ctx.move_to(x0, yf)
    ctx.line_to(x0, yb - r)
    ctx.curve_to(x0, yb, x0 + 6, yb + 6, x0 + r * 2, yb + 6)
    ctx.line_to(x1 - r * 2, yb + 6)
    ctx.curve_to(x1 - 6, yb + 6, x1, yb, x1, yb - r)
    ctx.line_to(x1, yf)
    ctx.curve_to(x1, yf - 8, x1 - dx + 4, yk + 14, x1 - dx, yk + 10)
    ctx.curve_to(x1 - dx - 4, yk, x1 - dx - 14, yk, x1 - dx - 22, yk)
    ctx.line_to(x0 + dx + 22, yk)
    ctx.curve_to(x0 + dx + 14, yk, x0 + dx + 4, yk, x0 + dx, yk + 10)
    ctx.curve_to(x0 + dx - 4, yk + 14, x0, yf - 8, x0, yf)
    ctx.close_path()


def path_top(ctx, c, grow=0.0):
    b = BOX[c]
    x0, x1, yf, yk, dx = b["x0"] - grow, b["x1"] + grow, b["yf"], b["yk"] - grow, b["dx"]
    ctx.move_to(x0, yf)
    ctx.curve_to(x0 + 30, yf + 8, x1 - 30, yf + 8, x1, yf)
    ctx.curve_to(x1, yf - 8, x1 - dx + 4, yk + 14, x1 - dx, yk + 10)
    ctx.curve_to(x1 - dx - 4, yk, x1 - dx - 14, yk, x1 - dx - 22, yk)
    ctx.line_to(x0 + dx + 22, yk)
    ctx.curve_to(x0 + dx + 14, yk, x0 + dx + 4, yk, x0 + dx, yk + 10)
    ctx.curve_to(x0 + dx - 4, yk + 14, x0, yf - 8, x0, yf)
    ctx.close_path()


def path_cake(ctx, c, grow=0.0):
    if c == 1:
        path_skirt(ctx, grow)
    else:
        path_box(ctx, c, grow)


def _clip(ctx, c, grow=0.0):
    ctx.new_path()
    path_cake(ctx, c, grow)
    ctx.clip()


# ------------------------------------------------------------------ bare sponge

def draw_shape(ctx, c):
    if c == 1:
        # a dome of sponge cut in three layers, with cream and jam between them and a baked crust on top:
        # it reads as cake from across the room
        shape(ctx, lambda k: path_skirt(k, -2), SPONGE, lw=5, shade=0.18, hl=0.35, shade_off=(6, 8))
        ctx.save()
        _clip(ctx, 1, -4)
        # the baked crown: a golden-brown cap fading into the crumb
        top, cap = LY(SK(905)), LY(SK(800))
        g = cairo.LinearGradient(0, top - 6, 0, cap + 10)
        g.add_color_stop_rgba(0, CRUST[0], CRUST[1], CRUST[2], 0.95)
        g.add_color_stop_rgba(0.7, CRUST[0], CRUST[1], CRUST[2], 0.55)
        g.add_color_stop_rgba(1, CRUST[0], CRUST[1], CRUST[2], 0.0)
        ctx.rectangle(CX - 200, top - 20, 400, cap - top + 30)
        ctx.set_source(g)
        ctx.fill()
        # airy crumb: small pores, dark below and lit above
        r = Rng(11)
        for _ in range(110):
            y = r.uniform(SK(490), SK(880))
            hw = skirt_hw(y) - 8
            x = CX + r.uniform(-hw, hw)
            rr = r.uniform(1.6, 3.4)
            flat(ctx, lambda k: p_ellipse(k, x, LY(y) + 0.8, rr, rr * 0.7), dark(SPONGE, 0.3), 0.65)
            flat(ctx, lambda k: p_ellipse(k, x, LY(y) - 0.6, rr * 0.7, rr * 0.45), light(SPONGE, 0.5), 0.7)
        # two fillings: a thick band of cream with a line of jam in it, bowed like the layers they part
        for y in (SK(590), SK(720)):
            hw = skirt_hw(y) + 12
            yy = LY(y)
            band = lambda k, yy=yy, hw=hw: (k.move_to(CX - hw, yy - 7), k.curve_to(CX - hw * 0.4, yy + 5, CX + hw * 0.4, yy + 5, CX + hw, yy - 7),
                                            k.line_to(CX + hw, yy + 7), k.curve_to(CX + hw * 0.4, yy + 19, CX - hw * 0.4, yy + 19, CX - hw, yy + 7),
                                            k.close_path())
            shape(ctx, band, hexc("#fff4e2"), lw=3, ink=dark(SPONGE, 0.35), shade=0.08, hl=0.0, shade_off=(0, 3))
            line(ctx, [(CX - hw, yy + 1), (CX, yy + 12), (CX + hw, yy + 1)], hexc("#ff6f91"), 4.5, smooth=True)
            line(ctx, [(CX - hw, yy - 1.5), (CX, yy + 9.5), (CX + hw, yy - 1.5)], hexc("#ffb3c6"), 1.5, 0.8, smooth=True)
        # light from the upper left along the dome's flank
        ctx.save()
        ctx.translate(CX - 70, LY(SK(700)))
        ctx.scale(40, 120)
        gl = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
        gl.add_color_stop_rgba(0, 1, 1, 1, 0.28)
        gl.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(gl)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.fill()
        ctx.restore()
        ctx.restore()
        return
    sp, cr = (SPONGE, CRUST) if c == 3 else (BROWNIE, BROWNIE_CRUST)
    shape(ctx, lambda k: path_box(k, c, -2), sp, lw=5, shade=0.15, hl=0.0, shade_off=(6, 6))
    shape(ctx, lambda k: path_top(k, c, -2), cr, lw=5, shade=0.0, hl=0.45, hl_pos=(0.3, 0.3), hl_size=(0.18, 0.12))
    b = BOX[c]
    ctx.save()
    _clip(ctx, c, -4)
    r = Rng(20 + c)
    for _ in range(60):
        x = r.uniform(b["x0"] + 8, b["x1"] - 8)
        y = r.uniform(b["yf"] + 14, b["yb"] - 6)
        flat(ctx, lambda k: p_ellipse(k, x, y, 3, 2), dark(sp, 0.25), 0.7)
    line(ctx, [(b["x0"], (b["yf"] + b["yb"]) / 2 + 4), (b["x1"], (b["yf"] + b["yb"]) / 2 + 4)], light(sp, 0.3), 5)
    if c == 2:
        for _ in range(18):
            x = r.uniform(b["x0"] + 40, b["x1"] - 40)
            y = r.uniform(b["yk"] + 16, b["yf"] - 10)
            flat(ctx, lambda k: p_ellipse(k, x, y, 9, 3), light(cr, 0.25), 0.8)
    ctx.restore()


# ------------------------------------------------------------------ creams

def cream_color(n):
    return CREAMS[n - 1][1]


def _rainbow_fill(ctx, c, y0, y1):
    ctx.save()
    _clip(ctx, c, 2)
    n = len(RAINBOW)
    for i, col in enumerate(RAINBOW):
        ya = y0 + (y1 - y0) * i / n
        ctx.rectangle(0, ya, 768, (y1 - y0) / n + 1)
        ctx.set_source_rgb(*col)
        ctx.fill()
    ctx.restore()


def draw_cream(ctx, c, n):
    col = cream_color(n)
    ink = mix(col, hexc("#4a2238"), 0.72)
    if c == 1:
        # the princess dress: full skirt, ruffled hem, an over-skirt at the tier line
        shape(ctx, lambda k: path_skirt(k, 3), col, lw=5, ink=ink, shade=0.16, hl=0.0, shade_off=(8, 6))
        if n == 10:
            _rainbow_fill(ctx, 1, LY(SK(908)), LY(SK(480)))
            stroke_path(ctx, lambda k: path_skirt(k, 3), ink, 5)
        ctx.save()
        _clip(ctx, 1, 3)
        # folds
        for i in range(-3, 4):
            pts = []
            for y0 in range(490, 905, 25):
                y = SK(y0)
                hw = skirt_hw(y)
                pts.append((CX + hw * i / 4.0 * 0.92, LY(y)))
            line(ctx, pts, dark(col, 0.12), 4, 0.6, smooth=True)
            line(ctx, [(x + 5, y) for x, y in pts], light(col, 0.35), 2.5, 0.5, smooth=True)
        ctx.restore()
        # over-skirt scallops at the tier line
        yt = SK(740)
        hw = skirt_hw(yt) + 4
        k = 7
        for i in range(k):
            xa = CX - hw + 2 * hw * i / k
            xb = CX - hw + 2 * hw * (i + 1) / k
            shape(ctx, lambda q, xa=xa, xb=xb: (q.move_to(xa, LY(yt) - 4),
                                                  q.curve_to(xa, LY(yt) + 22, xb, LY(yt) + 22, xb, LY(yt) - 4),
                                                  q.close_path()),
                  light(col, 0.25) if n != 10 else hexc("#ffffff"), lw=3.5, ink=ink, shade=0.1, hl=0.0)
        # ruffled hem
        hwb = SKIRT[1][1] + 3
        k = 11
        for i in range(k):
            xa = CX - hwb + 2 * hwb * i / k
            xb = CX - hwb + 2 * hwb * (i + 1) / k
            yb = LY(SK(490)) + 4 + 6 * math.sin(math.pi * (i + 0.5) / k)
            shape(ctx, lambda q, xa=xa, xb=xb, yb=yb: (q.move_to(xa, yb - 16),
                                                         q.curve_to(xa - 2, yb + 8, xb + 2, yb + 8, xb, yb - 16),
                                                         q.close_path()),
                  light(col, 0.4) if n != 10 else hexc("#fff6fb"), lw=3.5, ink=ink, shade=0.12, hl=0.0)
        # waist band
        flat(ctx, lambda q: p_ellipse(q, CX, LY(SK(905)) + 2, 52, 9), light(col, 0.3), 1.0)
        stroke_path(ctx, lambda q: p_ellipse(q, CX, LY(SK(905)) + 2, 52, 9), ink, 3.5)
        shine(ctx, CX - 80, LY(SK(640)), 16, 40, 0.25)
        return
    b = BOX[c]
    side = dark(col, 0.1)
    shape(ctx, lambda k: path_box(k, c, 3), side, lw=5, ink=ink, shade=0.14, hl=0.0, shade_off=(8, 4))
    if n == 10:
        _rainbow_fill(ctx, c, b["yf"], b["yb"] + 8)
        stroke_path(ctx, lambda k: path_box(k, c, 3), ink, 5)
    # top face and drips
    top = light(col, 0.18)
    shape(ctx, lambda k: path_top(k, c, 3), top, lw=0, shade=0.0, hl=0.0)
    r = Rng(40 + c * 7 + n)
    ctx.save()
    _clip(ctx, c, 3)
    x = b["x0"] - 3
    drips = []
    while x < b["x1"] + 3:
        wdt = r.uniform(22, 40)
        ln = r.uniform(16, 44) if c == 2 else r.uniform(10, 26)
        drips.append((x, wdt, ln))
        x += wdt
    ctx.new_path()
    ctx.move_to(b["x0"] - 6, b["yf"] - 4)
    for x, wdt, ln in drips:
        ctx.curve_to(x + wdt * 0.2, b["yf"] + ln, x + wdt * 0.8, b["yf"] + ln, x + wdt, b["yf"] + 2)
    ctx.line_to(b["x1"] + 8, b["yk"] - 10)
    ctx.line_to(b["x0"] - 8, b["yk"] - 10)
    ctx.close_path()
    p = ctx.copy_path()
    ctx.set_source_rgb(*top)
    ctx.fill()
    ctx.append_path(p)
    ctx.set_source_rgb(*ink)
    ctx.set_line_width(3.5)
    ctx.stroke()
    for x, wdt, ln in drips:
        shine(ctx, x + wdt * 0.45, b["yf"] + ln * 0.55, 3, ln * 0.2, 0.5)
    # swirl texture on top
    for i in range(5):
        yy = b["yk"] + 16 + i * (b["yf"] - b["yk"] - 16) / 5
        line(ctx, [(b["x0"] + 50, yy), ((b["x0"] + b["x1"]) / 2, yy + 7), (b["x1"] - 50, yy)],
             light(col, 0.45), 3, 0.55, smooth=True)
    ctx.restore()
    stroke_path(ctx, lambda k: path_box(k, c, 3), ink, 5)
    shine(ctx, b["x0"] + 60, b["yk"] + 26, 34, 8, 0.45)


# ------------------------------------------------------------------ patterns

PATTERN_INK = hexc("#5a2740")


def _motif(ctx, kind, x, y, s, col, rot=0.0):
    if kind == "pearl":
        shape(ctx, lambda k: p_ellipse(k, x, y, s, s), col, lw=2.2, shade=0.2, hl=0.7, hl_pos=(0.32, 0.3), hl_size=(0.22, 0.22))
    elif kind == "heart":
        shape(ctx, lambda k: p_heart(k, x, y, s), col, lw=2.5, shade=0.2, hl=0.6)
    elif kind == "star":
        shape(ctx, lambda k: p_star(k, x, y, s * 1.25, s * 0.6, 5, -math.pi / 2 + rot), col, lw=2.5, shade=0.15, hl=0.5)
    elif kind == "rosette":
        shape(ctx, lambda k: p_star(k, x, y, s * 1.2, s * 0.8, 8, rot, 0.9), col, lw=2.5, shade=0.2, hl=0.5)
        stroke_path(ctx, lambda k: (k.arc(x, y, s * 0.45, 0.5, 5.5)), dark(col, 0.25), 2)
    elif kind == "flower":
        shape(ctx, lambda k: p_flower(k, x, y, s * 1.1, 5, 0.55), col, lw=2.2, shade=0.12, hl=0.3)
        shape(ctx, lambda k: p_ellipse(k, x, y, s * 0.38, s * 0.38), hexc("#ffd84a"), lw=1.8, shade=0.0, hl=0.0)
    elif kind == "dot":
        shape(ctx, lambda k: p_ellipse(k, x, y, s * 0.9, s * 0.9), col, lw=2.2, shade=0.15, hl=0.5)
    elif kind == "swirl":
        stroke_path(ctx, lambda k: [k.arc(x + s * 0.15 * i, y, s * (1 - i * 0.3), 0.2 + i * 3.14, 3.3 + i * 3.14) for i in range(3)],
                    PATTERN_INK, 6.5)
        stroke_path(ctx, lambda k: [k.arc(x + s * 0.15 * i, y, s * (1 - i * 0.3), 0.2 + i * 3.14, 3.3 + i * 3.14) for i in range(3)],
                    col, 3.5)
    elif kind == "sprinkle":
        dx, dy = math.cos(rot) * s, math.sin(rot) * s * 0.6
        line(ctx, [(x - dx, y - dy), (x + dx, y + dy)], PATTERN_INK, 7.5)
        line(ctx, [(x - dx, y - dy), (x + dx, y + dy)], col, 4.5)
    elif kind == "bow":
        shape(ctx, lambda k: p_poly(k, [(x, y), (x - s * 1.4, y - s * 0.8), (x - s * 1.4, y + s * 0.8)]), col, lw=2.5, shade=0.1, hl=0.3)
        shape(ctx, lambda k: p_poly(k, [(x, y), (x + s * 1.4, y - s * 0.8), (x + s * 1.4, y + s * 0.8)]), col, lw=2.5, shade=0.1, hl=0.3)
        shape(ctx, lambda k: p_ellipse(k, x, y, s * 0.42, s * 0.42), dark(col, 0.1), lw=2.2, shade=0.0, hl=0.4)


PATTERNS = [
    ("pearl", hexc("#fffaf2"), 6),
    ("heart", hexc("#ff5c8a"), 9),
    ("star", hexc("#ffd23f"), 9),
    ("rosette", hexc("#fff4f8"), 10),
    ("zigzag", hexc("#ffffff"), 0),
    ("flower", hexc("#ffffff"), 9),
    ("dot", hexc("#ff7fb0"), 6),
    ("swirl", hexc("#ffffff"), 9),
    ("sprinkle", None, 6),
    ("bow", hexc("#ff6fa3"), 9),
]
SPRINKLE_COLS = [hexc(h) for h in ("#ff5c8a", "#ffd23f", "#5cc8ff", "#7be07b", "#b98aff", "#ffffff")]


def _zigzag(ctx, pts):
    line(ctx, pts, PATTERN_INK, 8)
    line(ctx, pts, hexc("#ffffff"), 4.5)


def draw_pattern(ctx, c, n):
    with unlit():
        _draw_pattern(ctx, c, n)


def _draw_pattern(ctx, c, n):
    kind, col, s = PATTERNS[n - 1]
    r = Rng(300 + c * 17 + n)

    def col_at(i):
        if kind == "sprinkle":
            return SPRINKLE_COLS[i % len(SPRINKLE_COLS)]
        return col

    if c == 1:
        # rows that follow the skirt: hem row, tier row and a scatter on both tiers
        rows = [(505, 11), (745, 8), (880, 5)]
        i = 0
        for y0, k in rows:
            y = SK(y0)
            hw = skirt_hw(y) - 6
            if kind == "zigzag":
                pts = [(CX - hw + 2 * hw * j / (k * 2), LY(y) + (8 if j % 2 else -8) + 8 * math.sin(math.pi * j / (k * 2)))
                       for j in range(k * 2 + 1)]
                _zigzag(ctx, pts)
                continue
            for j in range(k):
                x = CX - hw + 2 * hw * (j + 0.5) / k
                yy = LY(y) + 10 * math.sin(math.pi * (j + 0.5) / k)
                _motif(ctx, kind, x, yy, s, col_at(i), r.uniform(0, 6.28))
                i += 1
        # scatter over the skirt
        for y0, k in ((570, 6), (640, 5), (700, 4), (800, 4)):
            y = SK(y0)
            hw = skirt_hw(y) - 30
            for j in range(k):
                x = CX - hw + 2 * hw * (j + 0.5) / k + (14 if (y0 // 10) % 2 else -14)
                yy = LY(y) + 9 * math.sin(math.pi * (j + 0.5) / k)
                if kind == "zigzag":
                    _motif(ctx, "pearl", x, yy, 5, hexc("#ffffff"))
                else:
                    _motif(ctx, kind, x, yy, s * 0.8, col_at(i), r.uniform(0, 6.28))
                i += 1
        return
    b = BOX[c]
    x0, x1, yf, yb, yk, dx = b["x0"], b["x1"], b["yf"], b["yb"], b["yk"], b["dx"]
    i = 0
    # bottom border and top-front border
    for (ya, xa, xb, k) in ((yb - 2, x0 + 6, x1 - 6, 14), (yf + 2, x0 + 4, x1 - 4, 14),
                            (yk + 8, x0 + dx + 14, x1 - dx - 14, 10)):
        if kind == "zigzag":
            pts = [(xa + (xb - xa) * j / (k * 2), ya + (7 if j % 2 else -7)) for j in range(k * 2 + 1)]
            _zigzag(ctx, pts)
            continue
        for j in range(k):
            x = xa + (xb - xa) * (j + 0.5) / k
            _motif(ctx, kind, x, ya, s * (0.8 if ya == yk + 8 else 1.0), col_at(i), r.uniform(0, 6.28))
            i += 1
    # side borders of the top face
    for side in (0, 1):
        for j in range(1, 5):
            t = j / 5.0
            x = (x0 + 6 + (dx + 8) * (1 - t)) if side == 0 else (x1 - 6 - (dx + 8) * (1 - t))
            x = x0 + 10 + dx * t if side == 0 else x1 - 10 - dx * t
            y = yf + (yk + 8 - yf) * t
            if kind == "zigzag":
                _motif(ctx, "pearl", x, y, 5, hexc("#ffffff"))
            else:
                _motif(ctx, kind, x, y, s * 0.8, col_at(i), r.uniform(0, 6.28))
            i += 1
    # motifs on the front face (on the photo cake, beside the photo's place only)
    ym = (yf + yb) / 2 + 4
    if c == 3:
        px0, px1 = PHOTO_C[0] - PHOTO_W / 2 - 10, PHOTO_C[0] + PHOTO_W / 2 + 10
        if kind != "zigzag":
            for x in (x0 + 34, (x0 + 34 + px0) / 2 + 4, (px1 + x1 - 34) / 2 - 4, x1 - 34):
                _motif(ctx, kind, x, ym + (6 if i % 2 else -6), s * 0.75, col_at(i), r.uniform(0, 6.28))
                i += 1
        else:
            for xa, xb in ((x0 + 16, px0), (px1, x1 - 16)):
                _zigzag(ctx, [(xa + (xb - xa) * j / 6, ym + (9 if j % 2 else -9)) for j in range(7)])
    elif kind != "zigzag":
        k = 6
        for j in range(k):
            x = x0 + 30 + (x1 - x0 - 60) * (j + 0.5) / k
            _motif(ctx, kind, x, ym + (6 if j % 2 else -6), s * 0.75, col_at(i), r.uniform(0, 6.28))
            i += 1
    else:
        pts = [(x0 + 16 + (x1 - x0 - 32) * j / 20, ym + (9 if j % 2 else -9)) for j in range(21)]
        _zigzag(ctx, pts)


# ------------------------------------------------------------------ princess doll (cake 1)

DOLLS = [
    # skin, hair, bodice, crown, style
    ("#ffd9bf", "#ffd45c", "#ff7fb0", "#ffd23f", "long"),
    ("#f3c39e", "#7a4424", "#8ea2ff", "#ffd23f", "bun"),
    ("#c98b5e", "#2e1a12", "#ffb050", "#ff5c8a", "curly"),
    ("#ffe0c8", "#ff9a3c", "#7ee0b0", "#ffd23f", "long"),
    ("#8d5a3b", "#1d100b", "#c49cff", "#ffd23f", "bun"),
    ("#ffd9bf", "#2b2b3a", "#ff6070", "#c0c8d8", "long"),
    ("#f3c39e", "#c9a25c", "#7fd8ff", "#ffffff", "curly"),
    ("#e7b08a", "#5a2a1a", "#ffe35e", "#ff7fb0", "long"),
    ("#ffe6d2", "#f7f0d0", "#b0e0ff", "#ffd23f", "bun"),
    ("#a8704a", "#3a2216", "#ff8fbf", "#7fd8ff", "curly"),
]
DOLL_WAIST = LY(SK(905))
# The doll is drawn at this size on the skirt (her waist at the skirt's, crown to waist about 110 screen
# units), so that her crown stays well inside the finished picture.
DOLL_SCALE = 0.7
DOLL_FIRST_WAIST = LY(905)    # where the doll was first drawn, at full size (the category button's icon)


def draw_doll(ctx, n, waist=None, scale=DOLL_SCALE):
    """Doll n with her waist at (CX, waist) on the screen."""
    ctx.save()
    ctx.translate(CX, (DOLL_WAIST if waist is None else waist) + 4)
    ctx.scale(scale, scale)
    _doll(ctx, n, 0.0, 0.0)
    ctx.restore()


def _doll(ctx, n, x, yw):
    skin, hair, bod, crown, style = [hexc(v) if v.startswith("#") else v for v in DOLLS[n - 1]]
    hy = yw - 96          # head centre
    # long hair behind
    if style == "long":
        shape(ctx, lambda k: p_smooth(k, [(x - 34, hy - 10), (x - 40, hy + 40), (x - 30, hy + 78), (x, hy + 66),
                                          (x + 30, hy + 78), (x + 40, hy + 40), (x + 34, hy - 10), (x, hy - 36)]),
              hair, lw=4, shade=0.15, hl=0.0)
    elif style == "curly":
        for (ox, oy, rr) in ((-32, 10, 17), (32, 10, 17), (-30, 34, 15), (30, 34, 15), (-22, 54, 13), (22, 54, 13)):
            shape(ctx, lambda k, ox=ox, oy=oy, rr=rr: p_ellipse(k, x + ox, hy + oy, rr, rr), hair, lw=3.5, shade=0.15, hl=0.0)
    # arms
    for sgn in (-1, 1):
        shape(ctx, lambda k, sgn=sgn: p_smooth(k, [(x + sgn * 26, yw - 60), (x + sgn * 50, yw - 30), (x + sgn * 48, yw - 6),
                                                   (x + sgn * 38, yw - 4), (x + sgn * 38, yw - 26), (x + sgn * 22, yw - 44)]),
              skin, lw=3.5, shade=0.12, hl=0.0)
    # bodice
    shape(ctx, lambda k: p_smooth(k, [(x - 30, yw - 66), (x - 26, yw - 30), (x - 34, yw + 2), (x, yw + 8),
                                      (x + 34, yw + 2), (x + 26, yw - 30), (x + 30, yw - 66), (x, yw - 58)], tension=0.35),
          bod, lw=4, shade=0.18, hl=0.45)
    # neck and head
    shape(ctx, lambda k: p_rrect(k, x - 9, hy + 20, 18, 22, 6), skin, lw=3, shade=0.1, hl=0.0)
    shape(ctx, lambda k: p_ellipse(k, x, hy, 30, 32), skin, lw=4, shade=0.08, hl=0.3, hl_pos=(0.35, 0.3))
    # fringe
    shape(ctx, lambda k: p_smooth(k, [(x - 32, hy + 4), (x - 30, hy - 22), (x, hy - 36), (x + 30, hy - 22), (x + 32, hy + 4),
                                      (x + 18, hy - 12), (x + 4, hy - 6), (x - 12, hy - 14)], tension=0.4),
          hair, lw=4, shade=0.12, hl=0.45)
    if style == "bun":
        shape(ctx, lambda k: p_ellipse(k, x, hy - 44, 16, 13), hair, lw=3.5, shade=0.15, hl=0.4)
    # face
    for sgn in (-1, 1):
        flat(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 11, hy + 4, 4.2, 5.5), hexc("#3a1f2c"))
        shine(ctx, x + sgn * 11 + 1.5, hy + 2, 1.5, 1.8, 0.95)
        flat(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 19, hy + 14, 6, 3.5), hexc("#ff8fa8"), 0.6)
    stroke_path(ctx, lambda k: k.arc(x, hy + 12, 8, 0.35, math.pi - 0.35), hexc("#a3324f"), 3)
    # crown
    shape(ctx, lambda k: p_poly(k, [(x - 20, hy - 30), (x - 24, hy - 54), (x - 11, hy - 42), (x, hy - 60),
                                    (x + 11, hy - 42), (x + 24, hy - 54), (x + 20, hy - 30)]),
          crown, lw=3.5, shade=0.15, hl=0.5)
    shape(ctx, lambda k: p_ellipse(k, x, hy - 38, 4, 4), hexc("#ff4f7b"), lw=2, shade=0, hl=0.6)


# ------------------------------------------------------------------ photos (cake 3)

# The photo stands on the cake's front face, clear of the birthday tag's place on the top.
PHOTO_W, PHOTO_H = 156.0, 76.0
PHOTO_C = (383.0, (BOX[3]["yf"] + BOX[3]["yb"]) / 2 + 1)
PHOTO_BG = ["#ffe3ef", "#dff3ff", "#fff1c9", "#e6ffe9", "#efe3ff", "#ffe9d6", "#d9f6ff", "#fff0f7", "#f2ffd9", "#ffe8e8"]


def _kid(ctx, x, y, s, skin, hair, shirt, girl=True):
    shape(ctx, lambda k: p_rrect(k, x - 26 * s, y + 26 * s, 52 * s, 40 * s, 18 * s), shirt, lw=3, shade=0.15, hl=0.3)
    if girl:
        shape(ctx, lambda k: p_ellipse(k, x, y + 6 * s, 30 * s, 32 * s), hair, lw=3, shade=0.1, hl=0)
    shape(ctx, lambda k: p_ellipse(k, x, y, 24 * s, 25 * s), skin, lw=3, shade=0.06, hl=0.3)
    shape(ctx, lambda k: p_smooth(k, [(x - 26 * s, y), (x - 22 * s, y - 20 * s), (x, y - 28 * s), (x + 22 * s, y - 20 * s),
                                      (x + 26 * s, y), (x + 10 * s, y - 12 * s), (x - 8 * s, y - 10 * s)], tension=0.4),
          hair, lw=3, shade=0.1, hl=0.4)
    for sgn in (-1, 1):
        flat(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 9 * s, y + 3 * s, 3.2 * s, 4 * s), hexc("#3a1f2c"))
        flat(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 15 * s, y + 11 * s, 5 * s, 3 * s), hexc("#ff8fa8"), 0.6)
    stroke_path(ctx, lambda k: k.arc(x, y + 9 * s, 7 * s, 0.3, math.pi - 0.3), hexc("#a3324f"), 2.5 * s)


def _animal(ctx, x, y, s, col, ears, snout=True):
    if ears == "dog":
        for sgn in (-1, 1):
            shape(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 24 * s, y + 2 * s, 10 * s, 20 * s), dark(col, 0.25), lw=3, shade=0, hl=0)
    elif ears == "cat":
        for sgn in (-1, 1):
            shape(ctx, lambda k, sgn=sgn: p_poly(k, [(x + sgn * 8 * s, y - 20 * s), (x + sgn * 24 * s, y - 34 * s), (x + sgn * 25 * s, y - 8 * s)]),
                  col, lw=3, shade=0, hl=0)
    elif ears == "bear":
        for sgn in (-1, 1):
            shape(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 20 * s, y - 20 * s, 10 * s, 10 * s), col, lw=3, shade=0, hl=0)
    elif ears == "bunny":
        for sgn in (-1, 1):
            shape(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 10 * s, y - 36 * s, 7 * s, 22 * s), col, lw=3, shade=0, hl=0)
            flat(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 10 * s, y - 36 * s, 3 * s, 15 * s), hexc("#ffb3c7"))
    shape(ctx, lambda k: p_ellipse(k, x, y, 26 * s, 24 * s), col, lw=3, shade=0.1, hl=0.3)
    if snout:
        flat(ctx, lambda k: p_ellipse(k, x, y + 9 * s, 11 * s, 8 * s), light(col, 0.5))
    flat(ctx, lambda k: p_ellipse(k, x, y + 5 * s, 4 * s, 3 * s), hexc("#3a1f2c"))
    for sgn in (-1, 1):
        flat(ctx, lambda k, sgn=sgn: p_ellipse(k, x + sgn * 10 * s, y - 4 * s, 3.2 * s, 4 * s), hexc("#3a1f2c"))
        shine(ctx, x + sgn * 10 * s + 1, y - 5.5 * s, 1.2 * s, 1.4 * s, 0.9)


def draw_photo_content(ctx, n, w, h):
    """One printed photo, w x h screen units, origin at its top left."""
    ctx.save()
    p_rrect(ctx, 0, 0, w, h, 10)
    ctx.clip()
    bg = hexc(PHOTO_BG[n - 1])
    ctx.set_source_rgb(*bg)
    ctx.paint()
    # soft sun rays
    for i in range(12):
        a = i * math.pi / 6
        flat(ctx, lambda k, a=a: p_poly(k, [(w / 2, h * 0.55), (w / 2 + 400 * math.cos(a), h * 0.55 + 400 * math.sin(a)),
                                            (w / 2 + 400 * math.cos(a + 0.26), h * 0.55 + 400 * math.sin(a + 0.26))]),
             light(bg, 0.6), 0.6)
    s = h / 124.0
    cx, cy = w / 2, h * 0.5
    skin = [hexc("#ffd9bf"), hexc("#c98b5e"), hexc("#f3c39e")]
    if n == 1:
        _kid(ctx, cx, cy - 4 * s, 1.35 * s, skin[0], hexc("#ffb347"), hexc("#ff7fb0"), True)
    elif n == 2:
        _kid(ctx, cx, cy - 4 * s, 1.35 * s, skin[1], hexc("#2e1a12"), hexc("#5cc8ff"), False)
    elif n == 3:
        _animal(ctx, cx, cy + 6 * s, 1.5 * s, hexc("#e8b878"), "dog")
    elif n == 4:
        _animal(ctx, cx, cy + 10 * s, 1.5 * s, hexc("#b0b0c0"), "cat", snout=False)
    elif n == 5:
        _animal(ctx, cx, cy + 10 * s, 1.5 * s, hexc("#c08050"), "bear")
    elif n == 6:
        _animal(ctx, cx, cy + 16 * s, 1.4 * s, hexc("#ffffff"), "bunny")
    elif n == 7:
        for i, (bx, col) in enumerate(((-60, "#ff5c8a"), (-20, "#ffd23f"), (20, "#5cc8ff"), (60, "#7be07b"))):
            by = cy - 14 * s + (8 * s if i % 2 else -6 * s)
            line(ctx, [(cx + bx * s, by + 26 * s), (cx + bx * 0.3 * s, h)], hexc("#7a5a6a"), 2)
            shape(ctx, lambda k, bx=bx, by=by, col=col: p_ellipse(k, cx + bx * s, by, 19 * s, 23 * s), hexc(col), lw=3, shade=0.15, hl=0.6)
    elif n == 8:
        _kid(ctx, cx - 58 * s, cy + 4 * s, 1.0 * s, skin[2], hexc("#5a2a1a"), hexc("#7be07b"), False)
        _kid(ctx, cx + 58 * s, cy + 4 * s, 1.0 * s, skin[0], hexc("#ffd45c"), hexc("#c49cff"), True)
        _kid(ctx, cx, cy + 14 * s, 0.8 * s, skin[1], hexc("#2e1a12"), hexc("#ffb050"), True)
    elif n == 9:
        text(ctx, "1", cx, cy, 100 * s, hexc("#ff7fb0"), lw=8 * s)
        for i in range(6):
            a = i * math.pi / 3
            shape(ctx, lambda k, a=a: p_star(k, cx + 80 * s * math.cos(a), cy + 40 * s * math.sin(a), 10 * s, 5 * s), hexc("#ffd23f"),
                  lw=2.5, shade=0.1, hl=0.4)
    elif n == 10:
        # a unicorn
        col = hexc("#ffffff")
        shape(ctx, lambda k: p_poly(k, [(cx - 6 * s, cy - 28 * s), (cx + 2 * s, cy - 70 * s), (cx + 10 * s, cy - 26 * s)]),
              hexc("#ffd23f"), lw=3, shade=0.1, hl=0.4)
        _animal(ctx, cx, cy + 8 * s, 1.45 * s, col, "cat", snout=False)
        for i, mc in enumerate(("#ff8fbf", "#c49cff", "#7fd8ff")):
            shape(ctx, lambda k, i=i, mc=mc: p_ellipse(k, cx - 36 * s - i * 6 * s, cy - 10 * s + i * 16 * s, 11 * s, 14 * s),
                  hexc(mc), lw=3, shade=0.1, hl=0.3)
    ctx.restore()
    # white print border
    ctx.save()
    ctx.new_path()
    p_rrect(ctx, 0, 0, w, h, 10)
    ctx.set_source_rgb(1, 1, 1)
    ctx.set_line_width(9)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*hexc("#7a4a62"))
    ctx.set_line_width(2.5)
    ctx.stroke()
    ctx.restore()


def draw_photo_on_cake(ctx, n):
    cx, cy = PHOTO_C
    ctx.save()
    ctx.translate(cx - PHOTO_W / 2, cy - PHOTO_H / 2)
    draw_photo_content(ctx, n, PHOTO_W, PHOTO_H)
    ctx.restore()


# ------------------------------------------------------------------ masks

def draw_silhouette(ctx, c, with_doll=False):
    flat(ctx, lambda k: path_cake(k, c, 5), (1, 1, 1))
    if c != 1:
        # the top edge drips and piping stand a little proud of the outline
        b = BOX[c]
        flat(ctx, lambda k: p_rrect(k, b["x0"] - 8, b["yk"] - 14, b["x1"] - b["x0"] + 16, b["yb"] - b["yk"] + 28, 20), (1, 1, 1))
    else:
        flat(ctx, lambda k: p_ellipse(k, CX, LY(SK(490)) + 6, 172, 20), (1, 1, 1))
    if with_doll:
        flat(ctx, lambda k: _doll_outline(k), (1, 1, 1))


def _doll_outline(ctx):
    """A rounded box around the doll, hair and crown included."""
    s = DOLL_SCALE
    yw = DOLL_WAIST + 4
    p_rrect(ctx, CX - 62 * s, yw - 180 * s, 124 * s, 196 * s, 40 * s)


TAG_POINTS = {1: (385, 766), 2: (383, 740), 3: (383, 705)}
# Where the player may leave the birthday tag's centre on each cake (layer points): the cake's drag
# region of the decorating table, x0, x1, y0, y1.
TAG_REGIONS = {1: [(245, 537, 502, 679), (297, 472, 679, 793)], 2: [(218, 556, 496, 682)], 3: [(206, 559, 504, 634)]}
# Room around a tag at the edge of its region for the tag turned by the rotate buttons (two presses).
TAG_TURN_ROOM = 26.0


def draw_union_mask(ctx, tag_size):
    """The outline the dressed-cake picture is clipped with: every cake with its plate, the doll, and
    the birthday tag anywhere its centre may be left on the cake (tag_size in layer pixels)."""
    hw, hh = tag_size[0] / 2.0 + TAG_TURN_ROOM, tag_size[1] / 2.0 + TAG_TURN_ROOM
    for c in catalogue.numbers(catalogue.load()):
        draw_silhouette(ctx, c, with_doll=(c == 1))
        flat(ctx, lambda k, c=c: path_plate(k, c, 6), (1, 1, 1))
        for x0, x1, y0, y1 in TAG_REGIONS[c]:
            top, bottom = LY(y1 + hh), LY(y0 - hh)
            flat(ctx, lambda k, x0=x0, x1=x1, top=top, bottom=bottom: p_rrect(k, x0 - hw, top, x1 - x0 + 2 * hw, bottom - top, 24),
                 (1, 1, 1))

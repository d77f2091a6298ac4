"""Kitchen utensils, oven, buttons, panels, decoratives and birthday tags."""
import math

import cairo

from .canvas import (Rng, dark, flat, ink_of, soft_shadow, glow, hexc, light, line, mix, p_ellipse, p_flower, p_heart, p_poly,
                     p_rrect, p_smooth, p_star, shape, shine, stroke_path, text, vgrad, layer_to_screen_y as LY)

WHITE = (1, 1, 1)
INK = hexc("#4a2238")
PINK = hexc("#ff7fb0")
YELLOW = hexc("#ffd23f")
BLUE = hexc("#5cc8ff")
GREEN = hexc("#6fd86f")
ORANGE = hexc("#ffa24c")
PURPLE = hexc("#b98aff")
STEEL = hexc("#c9d3e0")
WOOD = hexc("#d89a5b")
RED = hexc("#ff5c6a")

# --------------------------------------------------------------- backgrounds (768 x 1024 screen)


def bg_kitchen(ctx, w, h):
    vgrad(ctx, 0, 0, w, 480, hexc("#fff4e0"), hexc("#ffe6c8"))
    # tiles, period 64 so the two halves of the kitchen join
    for ty in range(0, 480, 64):
        for tx in range(0, 768, 64):
            col = hexc("#bfeee6") if (tx // 64 + ty // 64) % 2 == 0 else hexc("#d9f6ef")
            flat(ctx, lambda k, tx=tx, ty=ty: p_rrect(k, tx + 3, ty + 3, 58, 58, 10), col)
            shine(ctx, tx + 18, ty + 14, 10, 4, 0.5)
    # shelf with jars
    shape(ctx, lambda k: p_rrect(k, -20, 150, 808, 18, 6), WOOD, lw=4)
    jars = [(90, "#ff9bc0"), (220, "#ffd36b"), (420, "#9fd8ff"), (560, "#b8f08f"), (690, "#ffb07a")]
    for x, col in jars:
        shape(ctx, lambda k, x=x: p_rrect(k, x - 26, 90, 52, 62, 14), light(hexc(col), 0.35), lw=4, hl=0.6)
        shape(ctx, lambda k, x=x, col=col: p_rrect(k, x - 22, 80, 44, 16, 6), hexc(col), lw=4, hl=0.3)
        flat(ctx, lambda k, x=x, col=col: p_ellipse(k, x, 126, 12, 10), hexc(col), 0.8)
    # bunting
    for i in range(13):
        x = i * 64
        col = [PINK, YELLOW, BLUE, GREEN][i % 4]
        shape(ctx, lambda k, x=x: p_poly(k, [(x + 4, 18), (x + 60, 18), (x + 32, 58)]), col, lw=3.5, hl=0.3)
    line(ctx, [(0, 18), (768, 18)], INK, 3)
    # counter
    vgrad(ctx, 0, 470, w, 400, hexc("#ffd7a8"), hexc("#f6be84"))
    flat(ctx, lambda k: k.rectangle(0, 462, 768, 16), hexc("#e9a867"))
    line(ctx, [(0, 462), (768, 462)], INK, 4)
    for i in range(6):
        y = 520 + i * 60
        line(ctx, [(0, y), (768, y)], hexc("#eeb277"), 2, 0.6)
    # cupboard front
    flat(ctx, lambda k: k.rectangle(0, 860, 768, 170), hexc("#ff9fb8"))
    line(ctx, [(0, 860), (768, 860)], INK, 4)
    for x in range(0, 768, 192):
        shape(ctx, lambda k, x=x: p_rrect(k, x + 14, 876, 164, 160, 18), hexc("#ffb7ca"), lw=4, hl=0.3)
        shape(ctx, lambda k, x=x: p_rrect(k, x + 76, 900, 40, 12, 6), YELLOW, lw=3)


def bg_party(ctx, w, h):
    vgrad(ctx, 0, 0, w, 620, hexc("#ffe9f3"), hexc("#ffd6e8"))
    for x in range(0, 800, 48):
        flat(ctx, lambda k, x=x: k.rectangle(x, 0, 22, 620), hexc("#ffffff"), 0.35)
    # window
    shape(ctx, lambda k: p_rrect(k, 470, 150, 220, 220, 30), hexc("#bfe9ff"), lw=6, hl=0.0, shade=0)
    flat(ctx, lambda k: p_ellipse(k, 530, 300, 50, 20), WHITE, 0.9)
    flat(ctx, lambda k: p_ellipse(k, 600, 230, 40, 16), WHITE, 0.9)
    line(ctx, [(580, 150), (580, 370)], INK, 5)
    line(ctx, [(470, 260), (690, 260)], INK, 5)
    stroke_path(ctx, lambda k: p_rrect(k, 470, 150, 220, 220, 30), hexc("#ff9fc4"), 12)
    stroke_path(ctx, lambda k: p_rrect(k, 464, 144, 232, 232, 34), INK, 4)
    # balloons
    for x, y, col in ((90, 260, PINK), (150, 210, YELLOW), (210, 280, BLUE), (740, 420, PURPLE), (60, 420, GREEN)):
        line(ctx, [(x, y + 40), (x + 8, y + 120), (x - 4, y + 180)], INK, 2.5, smooth=True)
        shape(ctx, lambda k, x=x, y=y: p_ellipse(k, x, y, 34, 42), col, lw=4, hl=0.7)
        shape(ctx, lambda k, x=x, y=y: p_poly(k, [(x - 6, y + 46), (x + 6, y + 46), (x, y + 38)]), col, lw=3, shade=0, hl=0)
    # bunting garland
    pts = [(i * 48, 70 + 26 * math.sin(i * math.pi / 8)) for i in range(17)]
    for i, (x, y) in enumerate(pts[:-1]):
        col = [PINK, YELLOW, BLUE, GREEN, PURPLE][i % 5]
        x2, y2 = pts[i + 1]
        shape(ctx, lambda k, x=x, y=y, x2=x2, y2=y2: p_poly(k, [(x + 2, y), (x2 - 2, y2), ((x + x2) / 2, (y + y2) / 2 + 44)]),
              col, lw=3.5, hl=0.3)
    line(ctx, pts, INK, 3, smooth=True)
    # floor
    vgrad(ctx, 0, 610, w, 420, hexc("#ffd9a8"), hexc("#f0b47a"))
    line(ctx, [(0, 612), (768, 612)], INK, 4)
    for i in range(8):
        line(ctx, [(i * 110 - 20, 612), (i * 150 - 240, 1024)], hexc("#e8a46a"), 3, 0.7)


def table(ctx, w, h):
    """The decorating table with its cloth; the cakes stand on it (screen y ~470 to ~520) on their own plates."""
    # table top (an oval seen from the front), cloth drape to the bottom
    shape(ctx, lambda k: p_smooth(k, [(40, 560), (120, 470), (384, 445), (648, 470), (728, 560), (720, 1040), (48, 1040)], tension=0.5),
          hexc("#fff7fb"), lw=6, shade=0.08, hl=0.0, shade_off=(10, 0))
    for i in range(9):
        x = 60 + i * 81
        flat(ctx, lambda k, x=x: p_rrect(k, x - 14, 580, 28, 460, 14), hexc("#ffc3dc"), 0.8)
    # the drape is round: its folds catch the light in the middle and fall into shade at the sides,
    # and the table top's lip casts a soft shadow on it
    ctx.save()
    p_smooth(ctx, [(40, 560), (120, 470), (384, 445), (648, 470), (728, 560), (720, 1040), (48, 1040)], tension=0.5)
    ctx.clip()
    g = cairo.LinearGradient(40, 0, 728, 0)
    for t, a in ((0.0, 0.2), (0.22, 0.05), (0.5, 0.0), (0.78, 0.05), (1.0, 0.2)):
        g.add_color_stop_rgba(t, 0.45, 0.2, 0.32, a)
    ctx.set_source(g)
    ctx.rectangle(0, 560, 768, 480)
    ctx.fill()
    for i in range(8):
        x = 100 + i * 81
        fold = cairo.LinearGradient(x - 20, 0, x + 20, 0)
        fold.add_color_stop_rgba(0, 0.45, 0.2, 0.32, 0)
        fold.add_color_stop_rgba(0.5, 0.45, 0.2, 0.32, 0.07)
        fold.add_color_stop_rgba(1, 0.45, 0.2, 0.32, 0)
        ctx.set_source(fold)
        ctx.rectangle(x - 20, 600, 40, 440)
        ctx.fill()
    lip = cairo.LinearGradient(0, 592, 0, 650)
    lip.add_color_stop_rgba(0, 0.45, 0.2, 0.32, 0.22)
    lip.add_color_stop_rgba(1, 0.45, 0.2, 0.32, 0)
    ctx.set_source(lip)
    ctx.rectangle(0, 592, 768, 58)
    ctx.fill()
    ctx.restore()
    # lace hem on the table edge
    for i in range(16):
        x = 48 + i * 44
        shape(ctx, lambda k, x=x: p_ellipse(k, x + 22, 586, 22, 14), hexc("#ffe1ee"), lw=3.5, shade=0.05, hl=0.0)
    shape(ctx, lambda k: p_smooth(k, [(40, 562), (120, 474), (384, 449), (648, 474), (728, 562), (384, 590)], tension=0.5),
          hexc("#fff2f8"), lw=5, shade=0.0, hl=0.4, hl_pos=(0.3, 0.3))
    # the cakes' plates stand here (screen y ~470 to ~545): a soft shadow on the cloth under them
    soft_shadow(ctx, 384, 516, 236, 34, 0.22)
    # (each cake brings its own plate: it is part of the cake's pictures)


def title_bg(ctx, w, h):
    vgrad(ctx, 0, 0, w, h, hexc("#8fdcff"), hexc("#ffd0ea"))
    cx, cy = 384, 470
    for i in range(18):
        a = i * math.pi / 9
        flat(ctx, lambda k, a=a: p_poly(k, [(cx, cy), (cx + 1400 * math.cos(a), cy + 1400 * math.sin(a)),
                                            (cx + 1400 * math.cos(a + 0.17), cy + 1400 * math.sin(a + 0.17))]), WHITE, 0.22)
    for x, y, s in ((110, 380, 1.0), (640, 330, 1.2), (520, 520, 0.8), (150, 600, 0.9)):
        for dx, dy, r in ((0, 0, 40), (40, 8, 32), (-40, 10, 30), (18, -22, 30)):
            flat(ctx, lambda k, x=x, y=y, s=s, dx=dx, dy=dy, r=r: p_ellipse(k, x + dx * s, y + dy * s, r * s, r * s * 0.85), WHITE, 0.95)
    # hills of cream
    shape(ctx, lambda k: p_smooth(k, [(-60, 1050), (-60, 800), (200, 740), (420, 790), (640, 720), (840, 780), (840, 1050)],
                                  close=True), hexc("#ffb3d1"), lw=6, hl=0.0)
    shape(ctx, lambda k: p_smooth(k, [(-60, 1060), (-60, 900), (260, 850), (520, 900), (840, 850), (840, 1060)],
                                  close=True), hexc("#ffe08a"), lw=6, hl=0.0)
    r = Rng(5)
    for _ in range(50):
        x, y = r.uniform(0, w), r.uniform(860, 1020)
        line(ctx, [(x, y), (x + 10, y + 4)], r.choice([PINK, BLUE, GREEN, PURPLE, WHITE]), 5)
    # a big cake on the hill
    _big_cake(ctx, 560, 700, 1.1)


def _big_cake(ctx, x, y, s):
    shape(ctx, lambda k: p_ellipse(k, x, y + 60 * s, 150 * s, 24 * s), hexc("#f2f4fa"), lw=5)
    shape(ctx, lambda k: p_rrect(k, x - 130 * s, y - 40 * s, 260 * s, 100 * s, 30 * s), hexc("#ff8fbf"), lw=5, hl=0.5)
    shape(ctx, lambda k: p_rrect(k, x - 90 * s, y - 120 * s, 180 * s, 90 * s, 26 * s), hexc("#fff0c4"), lw=5, hl=0.5)
    for i in range(7):
        xx = x - 110 * s + i * 36 * s
        shape(ctx, lambda k, xx=xx: p_ellipse(k, xx, y - 40 * s, 14 * s, 12 * s), WHITE, lw=3, hl=0.3)
    for i in range(3):
        xx = x - 50 * s + i * 50 * s
        shape(ctx, lambda k, xx=xx: p_rrect(k, xx - 7 * s, y - 180 * s, 14 * s, 62 * s, 5 * s), [BLUE, YELLOW, GREEN][i], lw=3.5)
        glow(ctx, xx, y - 196 * s, 22 * s, YELLOW, 0.6)
        shape(ctx, lambda k, xx=xx: p_smooth(k, [(xx, y - 212 * s), (xx + 8 * s, y - 192 * s), (xx, y - 182 * s), (xx - 8 * s, y - 192 * s)]),
              ORANGE, lw=2.5, hl=0.5)
    shape(ctx, lambda k: p_ellipse(k, x - 20 * s, y - 128 * s, 16 * s, 14 * s), RED, lw=3, hl=0.7)


# --------------------------------------------------------------- buttons

def round_button(icon, col):
    def draw(ctx, w, h):
        r = min(w, h) / 2 - 4
        cx, cy = w / 2, h / 2
        shape(ctx, lambda k: p_ellipse(k, cx, cy + 2, r, r), dark(col, 0.3), lw=0, shade=0, hl=0)
        shape(ctx, lambda k: p_ellipse(k, cx, cy - 1, r, r - 1), col, lw=4, shade=0.18, hl=0.7, shade_off=(0, 4),
              hl_pos=(0.38, 0.26), hl_size=(0.22, 0.12))
        icon(ctx, cx, cy, r * 0.62)
    return draw


def ico_gear(ctx, x, y, r):
    shape(ctx, lambda k: p_star(k, x, y, r, r * 0.72, 8, 0, 0.25), WHITE, lw=3, ink=INK, shade=0.05, hl=0)
    shape(ctx, lambda k: p_ellipse(k, x, y, r * 0.34, r * 0.34), hexc("#8a6fd0"), lw=3, ink=INK, shade=0, hl=0)


def ico_home(ctx, x, y, r):
    shape(ctx, lambda k: p_poly(k, [(x - r, y), (x, y - r), (x + r, y), (x + r * 0.7, y), (x + r * 0.7, y + r * 0.8),
                                    (x - r * 0.7, y + r * 0.8), (x - r * 0.7, y)]), WHITE, lw=3, ink=INK, shade=0.05, hl=0)
    shape(ctx, lambda k: p_rrect(k, x - r * 0.22, y + r * 0.25, r * 0.44, r * 0.55, 3), hexc("#ff7fb0"), lw=2.5, ink=INK, shade=0, hl=0)


def ico_map(ctx, x, y, r):
    shape(ctx, lambda k: p_poly(k, [(x - r, y - r * 0.7), (x - r * 0.33, y - r * 0.9), (x + r * 0.33, y - r * 0.7), (x + r, y - r * 0.9),
                                    (x + r, y + r * 0.7), (x + r * 0.33, y + r * 0.9), (x - r * 0.33, y + r * 0.7), (x - r, y + r * 0.9)]),
          WHITE, lw=3, ink=INK, shade=0.05, hl=0)
    line(ctx, [(x - r * 0.6, y + r * 0.3), (x - r * 0.1, y - r * 0.2), (x + r * 0.5, y + r * 0.1)], hexc("#ff5c8a"), 3)
    shape(ctx, lambda k: p_heart(k, x + r * 0.5, y - r * 0.15, r * 0.26), hexc("#ff5c8a"), lw=2, ink=INK, shade=0, hl=0)


def ico_note(ctx, x, y, r, off=False):
    shape(ctx, lambda k: p_ellipse(k, x - r * 0.35, y + r * 0.55, r * 0.35, r * 0.28), WHITE, lw=3, ink=INK, shade=0, hl=0)
    shape(ctx, lambda k: p_ellipse(k, x + r * 0.55, y + r * 0.35, r * 0.35, r * 0.28), WHITE, lw=3, ink=INK, shade=0, hl=0)
    line(ctx, [(x - r * 0.05, y + r * 0.5), (x - r * 0.05, y - r * 0.75), (x + r * 0.85, y - r * 0.95), (x + r * 0.85, y + r * 0.3)], INK, 7)
    line(ctx, [(x - r * 0.05, y + r * 0.5), (x - r * 0.05, y - r * 0.75), (x + r * 0.85, y - r * 0.95), (x + r * 0.85, y + r * 0.3)], WHITE, 3)
    if off:
        _slash(ctx, x, y, r)


def _slash(ctx, x, y, r):
    line(ctx, [(x - r, y - r), (x + r, y + r)], INK, 9)
    line(ctx, [(x - r, y - r), (x + r, y + r)], RED, 5)


def ico_sound(ctx, x, y, r, off=False):
    shape(ctx, lambda k: p_poly(k, [(x - r, y - r * 0.35), (x - r * 0.45, y - r * 0.35), (x + r * 0.1, y - r * 0.9), (x + r * 0.1, y + r * 0.9),
                                    (x - r * 0.45, y + r * 0.35), (x - r, y + r * 0.35)]), WHITE, lw=3, ink=INK, shade=0, hl=0)
    if not off:
        for i in (1, 2):
            stroke_path(ctx, lambda k, i=i: k.arc(x + r * 0.1, y, r * 0.4 * i, -0.8, 0.8), INK, 6)
            stroke_path(ctx, lambda k, i=i: k.arc(x + r * 0.1, y, r * 0.4 * i, -0.8, 0.8), WHITE, 2.5)
    else:
        _slash(ctx, x, y, r)


def ico_eye(ctx, x, y, r):
    shape(ctx, lambda k: (k.move_to(x - r, y), k.curve_to(x - r * 0.4, y - r * 0.8, x + r * 0.4, y - r * 0.8, x + r, y),
                          k.curve_to(x + r * 0.4, y + r * 0.8, x - r * 0.4, y + r * 0.8, x - r, y), k.close_path()),
          WHITE, lw=3, ink=INK, shade=0, hl=0)
    shape(ctx, lambda k: p_ellipse(k, x, y, r * 0.38, r * 0.38), hexc("#4aa8ff"), lw=2.5, ink=INK, shade=0, hl=0.8)


def ico_share(ctx, x, y, r):
    pts = [(x + r * 0.6, y - r * 0.6), (x - r * 0.6, y), (x + r * 0.6, y + r * 0.6)]
    line(ctx, pts, INK, 8)
    line(ctx, pts, WHITE, 4)
    for px, py in pts:
        shape(ctx, lambda k, px=px, py=py: p_ellipse(k, px, py, r * 0.3, r * 0.3), WHITE, lw=3, ink=INK, shade=0, hl=0)


def ico_save(ctx, x, y, r):
    shape(ctx, lambda k: p_rrect(k, x - r * 0.8, y - r * 0.5, r * 1.6, r * 1.2, 6), WHITE, lw=3, ink=INK, shade=0, hl=0)
    shape(ctx, lambda k: p_ellipse(k, x, y + r * 0.1, r * 0.4, r * 0.4), hexc("#5cc8ff"), lw=3, ink=INK, shade=0, hl=0.6)
    shape(ctx, lambda k: p_rrect(k, x - r * 0.35, y - r * 0.75, r * 0.7, r * 0.3, 3), WHITE, lw=3, ink=INK, shade=0, hl=0)


def ico_close(ctx, x, y, r):
    # both outlines first, then both bars: the cross is one clean shape, no outline across a bar
    bars = (((x - r * 0.6, y - r * 0.6), (x + r * 0.6, y + r * 0.6)), ((x + r * 0.6, y - r * 0.6), (x - r * 0.6, y + r * 0.6)))
    for a, b in bars:
        line(ctx, [a, b], INK, 11)
    for a, b in bars:
        line(ctx, [a, b], WHITE, 6)


def ico_arrow(ctx, x, y, r, dirn=1):
    pts = [(x - r * 0.7 * dirn, y - r * 0.32), (x + r * 0.05 * dirn, y - r * 0.32), (x + r * 0.05 * dirn, y - r * 0.8),
           (x + r * 0.85 * dirn, y), (x + r * 0.05 * dirn, y + r * 0.8), (x + r * 0.05 * dirn, y + r * 0.32), (x - r * 0.7 * dirn, y + r * 0.32)]
    shape(ctx, lambda k: p_poly(k, pts), WHITE, lw=3.5, ink=INK, shade=0.05, hl=0)


def ico_rotate(ctx, x, y, r, dirn=1):
    """A round arrow that turns the way its button turns the tag: dirn 1 clockwise, -1 counter-clockwise
    (the mirror image). The arc runs from the top right down the right side, round the bottom and up
    the left side; the arrowhead at its end, top left, points on round the circle."""
    ctx.save()
    ctx.translate(x, y)
    if dirn < 0:
        ctx.scale(-1, 1)
    rr = r * 0.66
    a0, a1 = math.radians(-58), math.radians(188)   # screen angles, y down: increasing is clockwise
    for colour, width in ((INK, 10), (WHITE, 5)):
        stroke_path(ctx, lambda k: k.arc(0, 0, rr, a0, a1), colour, width)
    hx, hy = rr * math.cos(a1), rr * math.sin(a1)
    tx, ty = -math.sin(a1), math.cos(a1)              # the way on round (clockwise)
    nx, ny = math.cos(a1), math.sin(a1)               # outwards
    L, W, back = r * 0.86, r * 0.56, r * 0.1
    pts = [(hx + tx * L, hy + ty * L), (hx + nx * W - tx * back, hy + ny * W - ty * back),
           (hx - nx * W - tx * back, hy - ny * W - ty * back)]
    shape(ctx, lambda k: p_poly(k, pts), WHITE, lw=3, ink=INK, shade=0, hl=0)
    ctx.restore()


def ico_star(ctx, x, y, r):
    shape(ctx, lambda k: p_star(k, x, y, r, r * 0.48, 5, -math.pi / 2, 0.2), YELLOW, lw=3, ink=INK, shade=0.1, hl=0.5)


def pill_button(label, col, icon=None, size=34):
    def draw(ctx, w, h):
        shape(ctx, lambda k: p_rrect(k, 4, 8, w - 8, h - 10, (h - 10) / 2), dark(col, 0.35), lw=0, shade=0, hl=0)
        shape(ctx, lambda k: p_rrect(k, 4, 4, w - 8, h - 12, (h - 12) / 2), col, lw=4.5, shade=0.16, hl=0.6, shade_off=(0, 5),
              hl_pos=(0.3, 0.25), hl_size=(0.2, 0.12))
        tx = w / 2
        if icon:
            icon(ctx, 4 + (h - 12) / 2 + 4, h / 2 - 2, (h - 12) * 0.3)
            tx = w / 2 + (h - 12) * 0.28
        text(ctx, label, tx, h / 2 - 3, size, WHITE, INK, max_w=w - (h if icon else 30) - 20)
    return draw


def badge_button(label, col, icon, drop=0.0):
    """Category badge: a rounded tile with an icon and a caption ribbon.  drop moves the art down
    (screen units) inside its picture, so badges that stand at different heights line up."""
    def draw(ctx, w, h):
        ctx.save()
        ctx.translate(0, drop + BADGE_ROOM)
        hh = h - 2 * BADGE_ROOM
        shape(ctx, lambda k: p_rrect(k, 8, 8, w - 16, hh - 22, 30), dark(col, 0.35), lw=0, shade=0, hl=0)
        shape(ctx, lambda k: p_rrect(k, 8, 4, w - 16, hh - 24, 30), col, lw=5, shade=0.14, hl=0.6, shade_off=(0, 6),
              hl_pos=(0.3, 0.2), hl_size=(0.22, 0.1))
        flat(ctx, lambda k: p_ellipse(k, w / 2, hh * 0.4, w * 0.32, hh * 0.3), WHITE, 0.85)
        icon(ctx, w / 2, hh * 0.4, min(w, hh) * 0.26)
        shape(ctx, lambda k: p_rrect(k, 14, hh - 48, w - 28, 40, 18), hexc("#ffffff"), lw=4, shade=0.08, hl=0)
        text(ctx, label, w / 2, hh - 29, 25, dark(col, 0.45), None, max_w=w - 44)
        ctx.restore()
    return draw


# the room above and below a badge's art that its drop may use (screen units)
BADGE_ROOM = 13.0


# --------------------------------------------------------------- kitchen (drawn in the frame of the left screen)

def stove(ctx):
    x, yt = 390, 400
    shape(ctx, lambda k: p_rrect(k, x - 170, yt, 340, 140, 26), hexc("#ff8fa8"), lw=5, shade=0.15, hl=0.4, shade_off=(0, 10))
    shape(ctx, lambda k: p_ellipse(k, x, yt + 6, 168, 30), hexc("#f4f6fa"), lw=5, shade=0.1, hl=0.4)
    shape(ctx, lambda k: p_rrect(k, x - 120, yt + 52, 240, 74, 20), hexc("#ffe2ea"), lw=4, shade=0.1, hl=0.2)
    # burner and grate
    shape(ctx, lambda k: p_ellipse(k, 384, 420, 62, 14), hexc("#6a6f80"), lw=4, shade=0.1, hl=0.2)
    shape(ctx, lambda k: p_ellipse(k, 384, 418, 36, 8), hexc("#3d4150"), lw=3, shade=0, hl=0)
    for a in range(4):
        ang = a * math.pi / 2 + math.pi / 4
        line(ctx, [(384 + 40 * math.cos(ang), 416 + 9 * math.sin(ang)), (384 + 86 * math.cos(ang), 412 + 20 * math.sin(ang))], INK, 9)
        line(ctx, [(384 + 40 * math.cos(ang), 416 + 9 * math.sin(ang)), (384 + 86 * math.cos(ang), 412 + 20 * math.sin(ang))], hexc("#5a5f70"), 5)
    for sx in (-110, 110):
        shape(ctx, lambda k, sx=sx: p_ellipse(k, x + sx, 490, 10, 10), YELLOW, lw=3, hl=0.6)
    # feet
    for sx in (-130, 130):
        shape(ctx, lambda k, sx=sx: p_rrect(k, x + sx - 16, 536, 32, 14, 6), hexc("#6a6f80"), lw=3.5)


def stove_knob(ctx, w, h):
    cx, cy = w / 2, h / 2
    shape(ctx, lambda k: p_ellipse(k, cx, cy, w / 2 - 4, w / 2 - 4), hexc("#f4f6fa"), lw=4, shade=0.15, hl=0.6)
    shape(ctx, lambda k: p_rrect(k, cx - 7, cy - w / 2 + 7, 14, w - 14, 7), hexc("#ff5c8a"), lw=3.5, shade=0.1, hl=0.5)


def pan(ctx, front=False):
    cx, cy, rx, ry = 385, 372, 108, 34
    if not front:
        # handle
        shape(ctx, lambda k: p_rrect(k, cx + rx - 14, cy - 6, 200, 28, 14), hexc("#5a3a2e"), lw=4, shade=0.15, hl=0.4)
        shape(ctx, lambda k: p_ellipse(k, cx + rx + 170, cy + 8, 6, 6), hexc("#c9a08a"), lw=2, shade=0, hl=0)
        # body and inside
        shape(ctx, lambda k: p_ellipse(k, cx, cy + 10, rx, ry + 14), hexc("#4a4f60"), lw=5, shade=0.1, hl=0.0)
        shape(ctx, lambda k: p_ellipse(k, cx, cy, rx - 8, ry - 6), hexc("#6d7386"), lw=3, shade=0.0, hl=0.3, hl_pos=(0.3, 0.35))
    else:
        # front lip and wall, covering the butter below the rim
        def front_path(k):
            k.move_to(cx - rx, cy)
            k.curve_to(cx - rx + 10, cy + ry + 4, cx + rx - 10, cy + ry + 4, cx + rx, cy)
            k.curve_to(cx + rx, cy + ry + 30, cx - rx, cy + ry + 30, cx - rx, cy)
            k.close_path()
        shape(ctx, front_path, hexc("#4a4f60"), lw=5, shade=0.12, hl=0.35, hl_pos=(0.3, 0.6))
        stroke_path(ctx, lambda k: (k.move_to(cx - rx + 4, cy + 4), k.curve_to(cx - rx + 14, cy + ry, cx + rx - 14, cy + ry, cx + rx - 4, cy + 4)),
                    hexc("#8a90a2"), 4)


def butter_dish(ctx, w, h, empty=False):
    # the whole dish inside the picture, its rim a little above the bottom edge
    cx, cy = w / 2, h / 2 + 6
    soft_shadow(ctx, cx, cy + 16, w / 2 - 4, 14, 0.3)
    shape(ctx, lambda k: p_ellipse(k, cx, cy + 8, w / 2 - 6, 20), hexc("#8fd0ff"), lw=4, shade=0.15, hl=0.4)
    shape(ctx, lambda k: p_ellipse(k, cx, cy + 3, w / 2 - 20, 12), hexc("#c8ecff"), lw=3, shade=0, hl=0.3)
    if not empty:
        butter_block(ctx, cx, cy - 12, 1.0)


def butter_block(ctx, cx, cy, s):
    shape(ctx, lambda k: p_poly(k, [(cx - 44 * s, cy), (cx - 24 * s, cy - 18 * s), (cx + 44 * s, cy - 18 * s), (cx + 44 * s, cy + 10 * s),
                                    (cx + 24 * s, cy + 26 * s), (cx - 44 * s, cy + 26 * s)]), hexc("#ffe27a"), lw=4, shade=0.12, hl=0.2)
    shape(ctx, lambda k: p_poly(k, [(cx - 44 * s, cy), (cx - 24 * s, cy - 18 * s), (cx + 44 * s, cy - 18 * s), (cx + 24 * s, cy)]),
          hexc("#fff0a8"), lw=3, shade=0, hl=0.5)


def butter_melt(ctx, w, h):
    cx, cy = w / 2, h / 2
    shape(ctx, lambda k: p_smooth(k, [(cx - w / 2 + 6, cy), (cx - w / 4, cy - h / 2 + 6), (cx + w / 5, cy - h / 2 + 4),
                                      (cx + w / 2 - 6, cy - 2), (cx + w / 4, cy + h / 2 - 8), (cx - w / 5, cy + h / 2 - 7)]),
          hexc("#ffd94a"), lw=3, shade=0.1, hl=0.6, shade_off=(0, 3))
    for i in range(3):
        shine(ctx, cx - 30 + i * 28, cy - 2 + (i % 2) * 5, 9, 3, 0.6)


def spoon(ctx, w, h):
    # head at the lower right, handle up to the left, the whole spoon inside the picture
    hx, hy = w * 0.70, h * 0.78
    shape(ctx, lambda k: p_rrect(k, 0, 0, 18, 150, 9), WOOD, lw=0, shade=0, hl=0, alpha=0)  # (keeps cairo path state tidy)
    ctx.save()
    ctx.translate(hx, hy)
    ctx.rotate(math.radians(-28))
    shape(ctx, lambda k: p_rrect(k, -9, -h * 0.8, 18, h * 0.72, 9), WOOD, lw=4, shade=0.15, hl=0.5)
    shape(ctx, lambda k: p_ellipse(k, 0, 0, 26, 36), WOOD, lw=4, shade=0.18, hl=0.5)
    flat(ctx, lambda k: p_ellipse(k, 0, 2, 16, 24), dark(WOOD, 0.15), 0.8)
    ctx.restore()


def egg(ctx, w, h, col=hexc("#fff6e6")):
    shape(ctx, lambda k: p_smooth(k, [(w / 2, 4), (w - 5, h * 0.55), (w / 2, h - 4), (5, h * 0.55)], tension=0.9),
          col, lw=4, shade=0.14, hl=0.7, hl_pos=(0.35, 0.3))


def egg_crack(ctx, w, h):
    egg(ctx, w, h)
    line(ctx, [(6, h * 0.5), (w * 0.25, h * 0.42), (w * 0.4, h * 0.56), (w * 0.58, h * 0.42), (w * 0.75, h * 0.56), (w - 6, h * 0.46)],
         INK, 3.5)


def broken_egg(ctx, w, h):
    for sgn in (-1, 1):
        ctx.save()
        ctx.translate(w / 2 + sgn * w * 0.22, h * 0.45)
        ctx.rotate(sgn * 0.5)
        shape(ctx, lambda k: (k.move_to(-24, 0), k.curve_to(-24, 40, 24, 40, 24, 0),
                              k.line_to(14, -8), k.line_to(6, 2), k.line_to(-4, -9), k.line_to(-14, 1), k.close_path()),
              hexc("#fff6e6"), lw=4, shade=0.14, hl=0.5)
        ctx.restore()


def yolk(ctx, w, h, drop=False):
    if drop:
        flat(ctx, lambda k: p_smooth(k, [(w / 2, 4), (w / 2 + 14, h * 0.55), (w / 2, h - 6), (w / 2 - 14, h * 0.55)]), WHITE, 0.7)
        shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.66, 16, 15), hexc("#ffb21e"), lw=3.5, hl=0.7)
        return
    flat(ctx, lambda k: p_smooth(k, [(6, h / 2), (w * 0.3, 6), (w * 0.75, 8), (w - 6, h * 0.5), (w * 0.7, h - 6), (w * 0.25, h - 8)]), WHITE, 0.8)
    shape(ctx, lambda k: p_ellipse(k, w / 2, h / 2, w * 0.24, h * 0.3), hexc("#ffb21e"), lw=3.5, hl=0.7)


BOWL = (379.0, 410.0, 168.0, 44.0)   # rim ellipse of the mixing bowl on the screen


def bowl_back(ctx):
    cx, cy, rx, ry = BOWL
    shape(ctx, lambda k: (k.move_to(cx - rx, cy), k.curve_to(cx - rx, cy + 150, cx + rx, cy + 150, cx + rx, cy),
                          k.curve_to(cx + rx, cy - ry * 1.3, cx - rx, cy - ry * 1.3, cx - rx, cy), k.close_path()),
          hexc("#7fd0ff"), lw=5, shade=0.15, hl=0.0)
    shape(ctx, lambda k: p_ellipse(k, cx, cy, rx - 8, ry - 6), hexc("#dff4ff"), lw=4, shade=0.0, hl=0.0)
    flat(ctx, lambda k: p_ellipse(k, cx, cy + 8, rx - 24, ry - 16), hexc("#c6eaff"))


def bowl_front(ctx):
    cx, cy, rx, ry = BOWL

    def front(k):
        k.move_to(cx - rx, cy)
        k.curve_to(cx - rx + 16, cy + ry + 2, cx + rx - 16, cy + ry + 2, cx + rx, cy)
        k.curve_to(cx + rx, cy + 150, cx - rx, cy + 150, cx - rx, cy)
        k.close_path()
    shape(ctx, front, hexc("#7fd0ff"), lw=5, shade=0.16, hl=0.5, hl_pos=(0.28, 0.5), hl_size=(0.12, 0.14), shade_off=(8, 8))
    for i in range(5):
        x = cx - 110 + i * 55
        shape(ctx, lambda k, x=x: p_heart(k, x, cy + 70 + (8 if i % 2 else 0), 11), WHITE, lw=2.5, shade=0, hl=0)
    # foot
    shape(ctx, lambda k: p_ellipse(k, cx, cy + 118, 70, 14), dark(hexc("#7fd0ff"), 0.1), lw=4, shade=0, hl=0)


def bowl_paste(ctx, frame=1):
    cx, cy, rx, ry = BOWL
    col = hexc("#ffe19a")
    shape(ctx, lambda k: p_ellipse(k, cx, cy + 14, rx - 22, ry - 12), col, lw=3.5, shade=0.1, hl=0.0)
    for i in range(3):
        a = frame * 0.9 + i * 2.1
        stroke_path(ctx, lambda k, a=a, i=i: k.arc(cx + 30 * math.cos(a), cy + 14 + 7 * math.sin(a), 26 + i * 10, a, a + 2.2),
                    light(col, 0.5), 4)
        stroke_path(ctx, lambda k, a=a, i=i: k.arc(cx + 30 * math.cos(a), cy + 16 + 7 * math.sin(a), 18 + i * 12, a + 3, a + 4.6),
                    dark(col, 0.15), 3)


def bowl_flour(ctx):
    cx, cy, rx, ry = BOWL
    shape(ctx, lambda k: p_smooth(k, [(cx - 110, cy + 24), (cx - 60, cy - 4), (cx, cy - 26), (cx + 60, cy - 2), (cx + 110, cy + 24), (cx, cy + 34)]),
          hexc("#fffaf0"), lw=3.5, shade=0.12, hl=0.6)


def bowl_butter(ctx):
    cx, cy, rx, ry = BOWL
    shape(ctx, lambda k: p_ellipse(k, cx + 2, cy + 20, rx - 40, ry - 22), hexc("#ffd94a"), lw=3, shade=0.1, hl=0.6)


# the tilted bowl used for pouring, centred on the screen at (565, 274.6)
POUR = (565.0, LY(828.5))


def pour_bowl(ctx, part):
    cx, cy = POUR
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-38))
    ctx.translate(-BOWL[0], -BOWL[1])
    if part == "back":
        bowl_back(ctx)
    elif part == "paste":
        bowl_paste(ctx, 1)
    else:
        bowl_front(ctx)
    ctx.restore()


def pour_stream(ctx):
    x, y0, y1 = 473.0, LY(683.5) - 82, LY(683.5) + 60
    shape(ctx, lambda k: (k.move_to(x - 16, y0), k.curve_to(x - 6, y0 + 40, x - 12, y1 - 20, x - 12, y1),
                          k.curve_to(x - 4, y1 + 8, x + 4, y1 + 8, x + 12, y1), k.curve_to(x + 10, y1 - 20, x + 18, y0 + 40, x + 16, y0),
                          k.close_path()), hexc("#ffe19a"), lw=3.5, shade=0.1, hl=0.4, hl_pos=(0.3, 0.3), hl_size=(0.12, 0.3))


def egg_dish(ctx, w, h):
    cx, cy = w / 2, h * 0.62
    soft_shadow(ctx, cx, h - 8, w / 2 - 6, 8, 0.32)
    shape(ctx, lambda k: (k.move_to(8, cy - 10), k.curve_to(20, h - 2, w - 20, h - 2, w - 8, cy - 10), k.close_path()),
          hexc("#ffb8d0"), lw=4, shade=0.15, hl=0.4)
    shape(ctx, lambda k: p_ellipse(k, cx, cy - 10, w / 2 - 8, 18), hexc("#ffe0ea"), lw=4, shade=0, hl=0)


def flour_bag(ctx, w, h, tilt=0.0, label_turn=0.0):
    """The bag of flour, turned by tilt; label_turn is any turn the picture gets after it is drawn."""
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(tilt)
    bw, bh = 112, 150
    shape(ctx, lambda k: p_smooth(k, [(-bw / 2, -bh / 2 + 10), (-bw / 2 - 4, bh / 2 - 6), (0, bh / 2 + 2), (bw / 2 + 4, bh / 2 - 6),
                                      (bw / 2, -bh / 2 + 10), (bw / 4, -bh / 2 - 4), (0, -bh / 2 + 4), (-bw / 4, -bh / 2 - 4)], tension=0.35),
          hexc("#fbf3e3"), lw=4.5, shade=0.14, hl=0.5)
    shape(ctx, lambda k: p_ellipse(k, 0, 14, 40, 34), hexc("#7fd0ff"), lw=3.5, shade=0.1, hl=0.3)
    # the label is printed to be read: it turns back against the bag's own turn
    text(ctx, "FLOUR", 0, 14, 22, WHITE, INK, max_w=64, rot=-tilt - label_turn)
    shape(ctx, lambda k: p_star(k, 0, -40, 14, 7, 5), YELLOW, lw=2.5, hl=0.4)
    if tilt != 0.0:
        flat(ctx, lambda k: p_ellipse(k, 0, -bh / 2 + 2, bw / 3, 9), hexc("#ffffff"), 1.0)
    ctx.restore()


def blender(ctx, w, h):
    cx = w / 2
    # grip, motor, shaft, blade guard (the top of the picture is held by the finger)
    shape(ctx, lambda k: p_rrect(k, cx - 34, 6, 68, 104, 30), hexc("#ff7fb0"), lw=4.5, shade=0.16, hl=0.6)
    shape(ctx, lambda k: p_rrect(k, cx - 16, 30, 32, 22, 8), YELLOW, lw=3, shade=0, hl=0.5)
    shape(ctx, lambda k: p_rrect(k, cx - 26, 100, 52, 26, 10), hexc("#f4f6fa"), lw=4, shade=0.1, hl=0.4)
    shape(ctx, lambda k: p_rrect(k, cx - 11, 122, 22, h - 170, 10), hexc("#dfe6f0"), lw=4, shade=0.15, hl=0.5)
    shape(ctx, lambda k: (k.move_to(cx - 38, h - 12), k.curve_to(cx - 38, h - 62, cx + 38, h - 62, cx + 38, h - 12),
                          k.line_to(cx - 38, h - 12), k.close_path()), hexc("#dfe6f0"), lw=4, shade=0.18, hl=0.4)


def mould(c, part):
    """Mould trio in the kitchen frame: back (inside), paste (batter surface), front (wall)."""
    pos = {1: (384.5, 609), 2: (387, 579), 3: (388, 571.5)}[c]
    hts = {1: 184, 2: 126, 3: 109}
    wid = {1: 250, 2: 300, 3: 340}[c]
    cx = pos[0]
    ybot = LY(pos[1] - hts[c] / 2)
    ytop = LY(pos[1] + hts[c] / 2) + 10
    col = {1: hexc("#ff9fc4"), 2: hexc("#ffc46b"), 3: hexc("#8fd0ff")}[c]
    rx, ry = wid / 2, 20 if c != 1 else 26
    rim_y = ytop + ry
    taper = 22 if c == 1 else 8

    yc = (ybot - 0.25 * rim_y) / 0.75      # bezier control height that puts the bowl's bottom at ybot

    def body(k):
        if c == 1:
            k.move_to(cx - rx, rim_y)
            k.curve_to(cx - rx, yc, cx + rx, yc, cx + rx, rim_y)
            k.close_path()
        else:
            k.move_to(cx - rx, rim_y)
            k.line_to(cx - rx + taper, ybot - 10)
            k.curve_to(cx - rx + taper, ybot + 2, cx - rx + taper, ybot + 2, cx - rx + taper + 14, ybot + 2)
            k.line_to(cx + rx - taper - 14, ybot + 2)
            k.curve_to(cx + rx - taper, ybot + 2, cx + rx - taper, ybot + 2, cx + rx - taper, ybot - 10)
            k.line_to(cx + rx, rim_y)
            k.close_path()

    def rim(k):
        if c == 1:
            p_ellipse(k, cx, rim_y, rx, ry)
        else:
            p_rrect(k, cx - rx, rim_y - ry, 2 * rx, 2 * ry, ry * 0.9)

    def inner(k):
        if c == 1:
            p_ellipse(k, cx, rim_y + 2, rx - 12, ry - 7)
        else:
            p_rrect(k, cx - rx + 12, rim_y - ry + 6, 2 * rx - 24, 2 * ry - 10, ry * 0.6)

    def front(k):
        k.move_to(cx - rx, rim_y)
        if c == 1:
            k.curve_to(cx - rx + 8, rim_y + ry + 2, cx + rx - 8, rim_y + ry + 2, cx + rx, rim_y)
            k.curve_to(cx + rx, yc, cx - rx, yc, cx - rx, rim_y)
        else:
            k.line_to(cx - rx + 2, rim_y + ry - 6)
            k.line_to(cx + rx - 2, rim_y + ry - 6)
            k.line_to(cx + rx, rim_y)
            k.line_to(cx + rx - taper, ybot - 10)
            k.curve_to(cx + rx - taper, ybot + 2, cx + rx - taper, ybot + 2, cx + rx - taper - 14, ybot + 2)
            k.line_to(cx - rx + taper + 14, ybot + 2)
            k.curve_to(cx - rx + taper, ybot + 2, cx - rx + taper, ybot + 2, cx - rx + taper, ybot - 10)
        k.close_path()

    def draw(ctx):
        if part == "back":
            shape(ctx, body, col, lw=5, shade=0.15, hl=0)
            shape(ctx, rim, light(col, 0.3), lw=4.5, shade=0, hl=0)
            flat(ctx, inner, dark(col, 0.22))
        elif part == "paste":
            shape(ctx, inner, hexc("#ffe19a"), lw=3, shade=0.08, hl=0.5, hl_pos=(0.3, 0.35))
        elif part == "front":
            shape(ctx, front, col, lw=5, shade=0.16, hl=0.5, hl_pos=(0.25, 0.55), hl_size=(0.1, 0.12), shade_off=(10, 4))
            for i in range(4 if c == 1 else 5):
                n = 4 if c == 1 else 5
                x = cx - rx * 0.65 + i * (rx * 1.3) / (n - 1)
                shape(ctx, lambda k, x=x: p_star(k, x, (rim_y + ybot) / 2 + 10, 8, 4, 5), WHITE, lw=2, shade=0, hl=0)
        elif part == "baked":
            dome = {1: 30, 2: 20, 3: 16}[c]
            bc = hexc("#f0b867") if c != 2 else hexc("#7b4427")
            crust = hexc("#c98438") if c != 2 else hexc("#5c2f1a")
            shape(ctx, lambda k: (k.move_to(cx - rx + 10, rim_y + 6),
                                  k.curve_to(cx - rx + 10, rim_y - ry - dome * 1.6, cx + rx - 10, rim_y - ry - dome * 1.6, cx + rx - 10, rim_y + 6),
                                  k.close_path()), crust, lw=4.5, shade=0.1, hl=0.5, hl_pos=(0.3, 0.3))
            flat(ctx, lambda k: p_ellipse(k, cx, rim_y + 2, rx - 14, ry - 8), bc, 0.5)
            r = Rng(70 + c)
            for _ in range(10):
                x = cx + r.uniform(-rx * 0.6, rx * 0.6)
                y = rim_y - r.uniform(4, dome + 4)
                line(ctx, [(x - 6, y), (x + 6, y - 2)], dark(crust, 0.25), 3)
    return pos, draw


# --------------------------------------------------------------- oven (drawn in the screen frame)

OVEN_COL = hexc("#ffb3cf")


def oven_body(ctx):
    x0, x1, yt, yb = 82, 684, 312, 762
    shape(ctx, lambda k: p_rrect(k, x0, yt + 40, x1 - x0, yb - yt - 40, 34), OVEN_COL, lw=6, shade=0.15, hl=0, shade_off=(12, 10))
    shape(ctx, lambda k: (k.move_to(x0 + 30, yt + 60), k.curve_to(x0 + 40, yt - 10, x1 - 40, yt - 10, x1 - 30, yt + 60), k.close_path()),
          hexc("#ff8fb8"), lw=6, shade=0.1, hl=0.5)
    shape(ctx, lambda k: p_heart(k, 383, yt + 22, 16), WHITE, lw=3, hl=0.3)
    # control panel
    shape(ctx, lambda k: p_rrect(k, x0 + 20, 398, x1 - x0 - 40, 76, 22), hexc("#fff2f7"), lw=4.5, shade=0.08, hl=0.3)
    shape(ctx, lambda k: p_rrect(k, 252, 421, 310, 30, 15), hexc("#7a5a6a"), lw=4, shade=0, hl=0)
    shape(ctx, lambda k: p_ellipse(k, 642, 433, 40, 40), hexc("#ffe0ea"), lw=4, shade=0.1, hl=0)
    for i in range(7):
        a = -math.pi / 2 + i * math.pi / 6 * 1.02
        line(ctx, [(642 + 34 * math.cos(a), 433 + 34 * math.sin(a)), (642 + 39 * math.cos(a), 433 + 39 * math.sin(a))], INK, 3)
    shape(ctx, lambda k: p_ellipse(k, 150, 436, 16, 16), YELLOW, lw=3.5, hl=0.6)
    # cavity
    shape(ctx, lambda k: p_rrect(k, 108, 500, 550, 238, 20), hexc("#5a3a4a"), lw=5, shade=0, hl=0)
    flat(ctx, lambda k: p_rrect(k, 124, 512, 518, 214, 16), hexc("#7a4e5e"))
    ctx.save()
    p_rrect(ctx, 124, 512, 518, 214, 16)
    ctx.clip()
    glow(ctx, 383, 560, 180, hexc("#ffb347"), 0.35)
    ctx.restore()
    line(ctx, [(130, 600), (636, 600)], hexc("#b08090"), 4)
    line(ctx, [(130, 700), (636, 700)], hexc("#b08090"), 4)
    # feet
    for sx in (130, 636):
        shape(ctx, lambda k, sx=sx: p_rrect(k, sx - 22, yb - 6, 44, 22, 8), hexc("#7a5a6a"), lw=4)


def oven_door_closed(ctx):
    shape(ctx, lambda k: p_rrect(k, 104, 496, 558, 246, 24), OVEN_COL, lw=6, shade=0.14, hl=0.3, shade_off=(8, 8))
    # the glass: cut through the door and tinted, so the cake baking behind it shows in the oven's glow
    ctx.save()
    p_rrect(ctx, 150, 536, 466, 164, 18)
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.fill()
    ctx.restore()
    ctx.save()
    p_rrect(ctx, 150, 536, 466, 164, 18)
    ctx.clip()
    flat(ctx, lambda k: k.rectangle(150, 536, 466, 164), hexc("#4a2030"), 0.3)
    glow(ctx, 383, 650, 200, hexc("#ffb347"), 0.32)
    flat(ctx, lambda k: p_poly(k, [(190, 540), (250, 540), (180, 696), (150, 696)]), WHITE, 0.22)
    flat(ctx, lambda k: p_poly(k, [(280, 540), (300, 540), (230, 696), (210, 696)]), WHITE, 0.16)
    ctx.restore()
    stroke_path(ctx, lambda k: p_rrect(k, 150, 536, 466, 164, 18), hexc("#5a3a4a"), 4.5)
    shape(ctx, lambda k: p_rrect(k, 230, 510, 306, 20, 10), hexc("#f4f6fa"), lw=4, shade=0.1, hl=0.5)


def oven_door_open(ctx):
    shape(ctx, lambda k: p_poly(k, [(108, 736), (658, 736), (690, 800), (76, 800)]), OVEN_COL, lw=6, shade=0.14, hl=0.0)
    shape(ctx, lambda k: p_poly(k, [(150, 744), (616, 744), (636, 784), (130, 784)]), hexc("#5a3a4a"), lw=4, shade=0, hl=0)
    shape(ctx, lambda k: p_rrect(k, 226, 796, 314, 16, 8), hexc("#f4f6fa"), lw=4, shade=0.1, hl=0.5)


def oven_tray(ctx, w, h):
    shape(ctx, lambda k: p_poly(k, [(30, 6), (w - 30, 6), (w - 4, h - 18), (4, h - 18)]), hexc("#c9d3e0"), lw=4.5, shade=0.1, hl=0.3)
    shape(ctx, lambda k: p_rrect(k, 4, h - 22, w - 8, 16, 6), hexc("#aab6c6"), lw=4, shade=0, hl=0.3)


def oven_dial(ctx, w, h):
    cx, cy = w / 2, h / 2
    shape(ctx, lambda k: p_ellipse(k, cx, cy, w / 2 - 5, w / 2 - 5), hexc("#ff7fb0"), lw=4.5, shade=0.15, hl=0.6)
    shape(ctx, lambda k: p_ellipse(k, cx, cy, w / 2 - 16, w / 2 - 16), hexc("#fff2f7"), lw=3.5, shade=0.05, hl=0)
    shape(ctx, lambda k: p_poly(k, [(cx - 6, cy), (cx, cy - w / 2 + 10), (cx + 6, cy)]), hexc("#ff5c6a"), lw=3, shade=0, hl=0)
    shape(ctx, lambda k: p_ellipse(k, cx, cy, 7, 7), YELLOW, lw=2.5, shade=0, hl=0.5)


def oven_bar(ctx, w, h):
    shape(ctx, lambda k: p_rrect(k, 2, 2, w - 4, h - 4, (h - 4) / 2), hexc("#ffd23f"), lw=3, shade=0.15, hl=0.7, shade_off=(0, 3))
    for i in range(8):
        x = 20 + i * (w - 40) / 7
        flat(ctx, lambda k, x=x: p_poly(k, [(x, 4), (x + 10, 4), (x - 2, h - 4), (x - 12, h - 4)]), WHITE, 0.35)


# --------------------------------------------------------------- hand

def hand(ctx, w, h):
    # fingertip at the centre of the picture, the hand below and to the right
    cx, cy = w / 2, h / 2
    skin = hexc("#ffd9bf")
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(0.72, 0.72)
    ctx.rotate(math.radians(-20))
    shape(ctx, lambda k: p_rrect(k, -13, 0, 26, 70, 13), skin, lw=4, shade=0.1, hl=0.5)
    shape(ctx, lambda k: p_smooth(k, [(-16, 50), (-20, 110), (20, 132), (62, 112), (66, 62), (40, 48), (10, 52)], tension=0.5),
          skin, lw=4, shade=0.12, hl=0.3)
    for i in range(3):
        shape(ctx, lambda k, i=i: p_rrect(k, 12 + i * 17, 46 - (2 - i) * 2, 18, 38, 9), skin, lw=3.5, shade=0.08, hl=0)
    shape(ctx, lambda k: p_rrect(k, -24, 118, 86, 30, 10), hexc("#5cc8ff"), lw=4, shade=0.1, hl=0.4)
    flat(ctx, lambda k: p_ellipse(k, -2, 8, 6, 5), WHITE, 0.7)
    ctx.restore()


# --------------------------------------------------------------- decoratives (35)

def _leaf(ctx, x, y, s, rot):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(rot)
    shape(ctx, lambda k: (k.move_to(0, 0), k.curve_to(8 * s, -10 * s, 22 * s, -6 * s, 26 * s, 0), k.curve_to(22 * s, 6 * s, 8 * s, 10 * s, 0, 0),
                          k.close_path()), hexc("#5fcf6a"), lw=2.5, shade=0.1, hl=0.3)
    ctx.restore()


def _candle(ctx, w, h, frame, col, stripe):
    cx = w / 2
    shape(ctx, lambda k: p_rrect(k, cx - 11, h * 0.4, 22, h * 0.6 - 4, 6), col, lw=3.5, shade=0.12, hl=0.5)
    ctx.save()
    k = ctx
    k.new_path()
    p_rrect(k, cx - 11, h * 0.4, 22, h * 0.6 - 4, 6)
    k.clip()
    for i in range(6):
        y = h * 0.4 + i * 16
        flat(ctx, lambda q, y=y: p_poly(q, [(cx - 12, y), (cx + 12, y - 8), (cx + 12, y - 2), (cx - 12, y + 6)]), stripe)
    ctx.restore()
    line(ctx, [(cx, h * 0.4), (cx, h * 0.33)], INK, 3)
    fh = 0.2 if frame == 1 else 0.24
    fx = 0 if frame == 1 else 3
    glow(ctx, cx, h * 0.22, 22, YELLOW, 0.5 if frame == 1 else 0.7)
    shape(ctx, lambda q: p_smooth(q, [(cx + fx, h * (0.33 - fh) + 2), (cx + 9, h * 0.27), (cx, h * 0.34), (cx - 9, h * 0.27)], tension=0.7),
          ORANGE, lw=2.5, shade=0, hl=0)
    flat(ctx, lambda q: p_ellipse(q, cx + fx * 0.3, h * 0.285, 3.5, 7), hexc("#fff2a0"))


def decorative(n, frame=1):
    """Returns (w_screen, h_screen, draw) of decorative n."""
    def D(w, h):
        def deco(fn):
            return (w, h, fn)
        return deco

    if n == 1:    # strawberry
        def d(ctx, w, h):
            shape(ctx, lambda k: p_smooth(k, [(w / 2, h - 4), (6, h * 0.42), (w * 0.3, h * 0.24), (w * 0.7, h * 0.24), (w - 6, h * 0.42)], tension=0.6),
                  hexc("#ff4f62"), lw=3.5, shade=0.15, hl=0.6)
            r = Rng(1)
            for i in range(9):
                x, y = r.uniform(w * 0.28, w * 0.72), r.uniform(h * 0.38, h * 0.8)
                flat(ctx, lambda k, x=x, y=y: p_ellipse(k, x, y, 1.8, 2.6), hexc("#ffe27a"))
            for a in (-0.8, -0.3, 0.2, 0.7):
                _leaf(ctx, w / 2, h * 0.26, 0.7, -math.pi / 2 + a * 2.2)
        return (56, 62, d)
    if n == 2:    # cherries
        def d(ctx, w, h):
            line(ctx, [(w * 0.3, h * 0.62), (w * 0.55, h * 0.12), (w * 0.72, h * 0.6)], hexc("#4f8a3a"), 3.5, smooth=True)
            _leaf(ctx, w * 0.55, h * 0.14, 0.7, -0.3)
            for x in (0.3, 0.72):
                shape(ctx, lambda k, x=x: p_ellipse(k, w * x, h * 0.72, 15, 15), hexc("#e8243c"), lw=3.5, shade=0.15, hl=0.7)
        return (64, 64, d)
    if n == 3:    # blueberries
        def d(ctx, w, h):
            for (x, y) in ((0.3, 0.62), (0.7, 0.62), (0.5, 0.36)):
                shape(ctx, lambda k, x=x, y=y: p_ellipse(k, w * x, h * y, 15, 15), hexc("#5a6fd8"), lw=3.5, shade=0.15, hl=0.6)
                shape(ctx, lambda k, x=x, y=y: p_star(k, w * x, h * y - 8, 5, 2.5, 5), hexc("#3a4aa0"), lw=0, shade=0, hl=0)
        return (62, 56, d)
    if n == 4:    # raspberry
        def d(ctx, w, h):
            for i in range(4):
                for j in range(4 - abs(i - 1)):
                    x = w * 0.28 + j * 12 + (i % 2) * 6
                    y = h * 0.32 + i * 11
                    shape(ctx, lambda k, x=x, y=y: p_ellipse(k, x, y, 8, 8), hexc("#ff3f7a"), lw=2.5, shade=0.15, hl=0.6)
            _leaf(ctx, w * 0.5, h * 0.22, 0.6, -2.4)
            _leaf(ctx, w * 0.5, h * 0.22, 0.6, -0.7)
        return (58, 60, d)
    if n == 5:    # kiwi slice
        def d(ctx, w, h):
            shape(ctx, lambda k: p_ellipse(k, w / 2, h / 2, w / 2 - 4, h / 2 - 4), hexc("#8a6a3a"), lw=3.5, shade=0, hl=0)
            shape(ctx, lambda k: p_ellipse(k, w / 2, h / 2, w / 2 - 9, h / 2 - 9), hexc("#8fdc4a"), lw=0, shade=0.1, hl=0.4)
            flat(ctx, lambda k: p_ellipse(k, w / 2, h / 2, 9, 9), hexc("#f4ffd0"))
            for i in range(12):
                a = i * math.pi / 6
                flat(ctx, lambda k, a=a: p_ellipse(k, w / 2 + 16 * math.cos(a), h / 2 + 16 * math.sin(a), 2.2, 3), INK)
        return (64, 64, d)
    if n == 6:    # orange slice
        def d(ctx, w, h):
            shape(ctx, lambda k: (k.arc(w / 2, h * 0.7, w / 2 - 4, math.pi, 2 * math.pi), k.close_path()), hexc("#ff9a2a"), lw=3.5, shade=0, hl=0)
            flat(ctx, lambda k: (k.arc(w / 2, h * 0.7, w / 2 - 10, math.pi, 2 * math.pi), k.close_path()), hexc("#ffd27a"))
            for i in range(5):
                a0 = math.pi + i * math.pi / 5 + 0.08
                flat(ctx, lambda k, a0=a0: (k.move_to(w / 2, h * 0.7 - 2), k.arc(w / 2, h * 0.7 - 2, w / 2 - 14, a0, a0 + math.pi / 5 - 0.16), k.close_path()),
                     hexc("#ffb84a"))
        return (70, 48, d)
    if n == 7:    # banana slices
        def d(ctx, w, h):
            for (x, y) in ((0.3, 0.6), (0.68, 0.52)):
                shape(ctx, lambda k, x=x, y=y: p_ellipse(k, w * x, h * y, 17, 15), hexc("#fff2b0"), lw=3.5, shade=0.12, hl=0.5)
                for i in range(3):
                    a = i * 2.1
                    flat(ctx, lambda k, x=x, y=y, a=a: p_ellipse(k, w * x + 5 * math.cos(a), h * y + 5 * math.sin(a), 1.8, 1.8), hexc("#b08a3a"))
        return (68, 52, d)
    if n == 8:    # grapes
        def d(ctx, w, h):
            for (x, y) in ((0.3, 0.35), (0.52, 0.35), (0.74, 0.35), (0.4, 0.55), (0.62, 0.55), (0.51, 0.75)):
                shape(ctx, lambda k, x=x, y=y: p_ellipse(k, w * x, h * y, 10, 10), hexc("#9a5ad8"), lw=3, shade=0.15, hl=0.6)
            _leaf(ctx, w * 0.52, h * 0.2, 0.7, -0.4)
        return (56, 66, d)
    if n == 9:    # mint leaves
        def d(ctx, w, h):
            _leaf(ctx, w * 0.5, h * 0.62, 1.3, -2.3)
            _leaf(ctx, w * 0.5, h * 0.62, 1.3, -0.8)
            _leaf(ctx, w * 0.5, h * 0.62, 1.0, -1.57)
        return (64, 56, d)
    if n == 10:   # candle (two frames)
        def d(ctx, w, h):
            _candle(ctx, w, h, frame, hexc("#8fd0ff"), WHITE)
        return (40, 84, d)
    if n == 11:   # truffle
        def d(ctx, w, h):
            shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.56, w / 2 - 5, h * 0.4), hexc("#6a3a22"), lw=3.5, shade=0.15, hl=0.5)
            for i in range(5):
                line(ctx, [(w * 0.25 + i * 7, h * 0.3 + (i % 2) * 6), (w * 0.3 + i * 7, h * 0.38)], hexc("#ffe9c8"), 3)
        return (56, 54, d)
    if n == 12:   # twinkling star (two frames)
        def d(ctx, w, h):
            r = 26 if frame == 1 else 22
            glow(ctx, w / 2, h / 2, 34, YELLOW, 0.35 if frame == 1 else 0.6)
            shape(ctx, lambda k: p_star(k, w / 2, h / 2, r, r * 0.48, 5, -math.pi / 2 + (0 if frame == 1 else 0.25), 0.2), YELLOW, lw=3.5, hl=0.6)
            for (x, y) in ((0.18, 0.2), (0.82, 0.3), (0.75, 0.85)):
                s = 6 if frame == 1 else 9
                shape(ctx, lambda k, x=x, y=y, s=s: p_star(k, w * x, h * y, s, s * 0.35, 4), WHITE, lw=2, shade=0, hl=0)
        return (70, 70, d)
    if n == 13:   # macaron
        def d(ctx, w, h):
            col = hexc("#ff9fc4")
            shape(ctx, lambda k: p_rrect(k, 6, h * 0.55, w - 12, h * 0.3, 12), col, lw=3.5, shade=0.12, hl=0.3)
            shape(ctx, lambda k: p_rrect(k, 9, h * 0.45, w - 18, h * 0.14, 6), hexc("#fff6e6"), lw=3, shade=0, hl=0)
            shape(ctx, lambda k: p_rrect(k, 6, h * 0.18, w - 12, h * 0.3, 12), col, lw=3.5, shade=0.12, hl=0.6)
        return (64, 52, d)
    if n == 14:   # candy cane
        def d(ctx, w, h):
            pts_fn = lambda k: (k.move_to(w * 0.35, h - 6), k.line_to(w * 0.35, h * 0.35), k.arc(w * 0.55, h * 0.35, w * 0.2, math.pi, 2 * math.pi))
            stroke_path(ctx, pts_fn, INK, 17)
            stroke_path(ctx, pts_fn, WHITE, 11)
            ctx.save()
            ctx.set_dash([7, 7])
            stroke_path(ctx, pts_fn, RED, 11)
            ctx.restore()
        return (50, 76, d)
    if n == 15:   # lollipop
        def d(ctx, w, h):
            line(ctx, [(w / 2, h * 0.5), (w / 2, h - 4)], INK, 8)
            line(ctx, [(w / 2, h * 0.5), (w / 2, h - 4)], WHITE, 4)
            shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.34, w / 2 - 5, w / 2 - 5), hexc("#ff7fd0"), lw=3.5, shade=0.1, hl=0.5)
            stroke_path(ctx, lambda k: [k.arc(w / 2, h * 0.34, rr, a, a + 3.5) for rr, a in ((16, 0), (9, 2), (4, 4))], WHITE, 3.5)
        return (54, 80, d)
    if n == 16:   # gummy bear
        def d(ctx, w, h):
            col = hexc("#7be07b")
            for (x, y, rx, ry) in ((0.3, 0.85, 9, 7), (0.7, 0.85, 9, 7), (0.2, 0.55, 7, 9), (0.8, 0.55, 7, 9), (0.5, 0.62, 18, 20),
                                   (0.3, 0.18, 7, 7), (0.7, 0.18, 7, 7), (0.5, 0.28, 16, 14)):
                shape(ctx, lambda k, x=x, y=y, rx=rx, ry=ry: p_ellipse(k, w * x, h * y, rx, ry), col, lw=3, shade=0.1, hl=0.5, alpha=0.95)
            for sgn in (-1, 1):
                flat(ctx, lambda k, sgn=sgn: p_ellipse(k, w / 2 + sgn * 5, h * 0.27, 2, 2.5), INK)
        return (56, 66, d)
    if n == 17:   # marshmallow
        def d(ctx, w, h):
            shape(ctx, lambda k: p_rrect(k, 8, h * 0.25, w - 16, h * 0.6, 14), hexc("#ffd6e6"), lw=3.5, shade=0.1, hl=0.4)
            shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.27, w / 2 - 8, 9), hexc("#fff2f7"), lw=3, shade=0, hl=0.4)
        return (52, 56, d)
    if n == 18:   # heart candy
        def d(ctx, w, h):
            shape(ctx, lambda k: p_heart(k, w / 2, h * 0.52, 24), hexc("#ff5c8a"), lw=3.5, shade=0.14, hl=0.6)
        return (64, 58, d)
    if n == 19:   # star cookie
        def d(ctx, w, h):
            shape(ctx, lambda k: p_star(k, w / 2, h / 2 + 2, 30, 16, 5, -math.pi / 2, 0.35), hexc("#f0b867"), lw=3.5, shade=0.14, hl=0.3)
            shape(ctx, lambda k: p_star(k, w / 2, h / 2 + 2, 21, 11, 5, -math.pi / 2, 0.35), hexc("#fff6f9"), lw=2.5, shade=0, hl=0.4)
        return (66, 64, d)
    if n == 20:   # birthday flag pick (stands on its foot)
        def d(ctx, w, h):
            line(ctx, [(w * 0.3, h - 3), (w * 0.3, 8)], INK, 6)
            line(ctx, [(w * 0.3, h - 3), (w * 0.3, 8)], hexc("#fff6e6"), 3)
            shape(ctx, lambda k: p_poly(k, [(w * 0.3, 10), (w - 4, 26), (w * 0.3, 44)]), hexc("#5cc8ff"), lw=3.5, shade=0.1, hl=0.4)
            shape(ctx, lambda k: p_star(k, w * 0.52, 27, 7, 3.5, 5), YELLOW, lw=2, shade=0, hl=0)
        return (48, 84, d)
    if n == 21:   # rose
        def d(ctx, w, h):
            _leaf(ctx, w * 0.5, h * 0.6, 1.0, 0.3)
            _leaf(ctx, w * 0.5, h * 0.6, 1.0, 2.8)
            shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.45, 22, 20), hexc("#ff6f9a"), lw=3.5, shade=0.12, hl=0.3)
            stroke_path(ctx, lambda k: [k.arc(w / 2 + 2, h * 0.45, rr, a, a + 4) for rr, a in ((14, 0.5), (8, 2.5), (3, 4))], hexc("#c0385e"), 2.5)
        return (66, 62, d)
    if n == 22:   # butterfly
        def d(ctx, w, h):
            for sgn in (-1, 1):
                shape(ctx, lambda k, sgn=sgn: p_ellipse(k, w / 2 + sgn * 15, h * 0.36, 15, 14), hexc("#ffb84a"), lw=3, shade=0.1, hl=0.5)
                shape(ctx, lambda k, sgn=sgn: p_ellipse(k, w / 2 + sgn * 12, h * 0.68, 10, 10), hexc("#ff7fb0"), lw=3, shade=0.1, hl=0.4)
            shape(ctx, lambda k: p_rrect(k, w / 2 - 4, h * 0.2, 8, h * 0.64, 4), INK, lw=0, shade=0, hl=0)
        return (68, 56, d)
    if n == 23:   # donut
        def d(ctx, w, h):
            shape(ctx, lambda k: (p_ellipse(k, w / 2, h / 2, w / 2 - 4, h / 2 - 4), p_ellipse(k, w / 2, h / 2, 8, 7)), hexc("#e8a860"), lw=3.5,
                  shade=0.1, hl=0)
            ctx.save()
            ctx.set_fill_rule(0)
            shape(ctx, lambda k: (p_smooth(k, [(8, h / 2), (w * 0.3, 8), (w * 0.7, 9), (w - 8, h / 2 - 3), (w * 0.7, h - 12), (w * 0.3, h - 10)]),),
                  hexc("#ff8fcf"), lw=3, shade=0, hl=0.4)
            ctx.restore()
            shape(ctx, lambda k: p_ellipse(k, w / 2, h / 2, 9, 8), hexc("#e8a860"), lw=3, shade=0, hl=0)
            r = Rng(23)
            for _ in range(9):
                a = r.uniform(0, 6.28)
                rr = r.uniform(14, 22)
                x, y = w / 2 + rr * math.cos(a), h / 2 + rr * 0.8 * math.sin(a)
                line(ctx, [(x - 2, y - 2), (x + 2, y + 2)], r.choice([YELLOW, BLUE, WHITE, GREEN]), 3)
        return (66, 60, d)
    if n == 24:   # cupcake
        def d(ctx, w, h):
            shape(ctx, lambda k: p_poly(k, [(10, h * 0.5), (w - 10, h * 0.5), (w - 16, h - 4), (16, h - 4)]), hexc("#5cc8ff"), lw=3.5, shade=0.1, hl=0.3)
            shape(ctx, lambda k: p_smooth(k, [(8, h * 0.52), (w * 0.2, h * 0.3), (w / 2, h * 0.12), (w * 0.8, h * 0.3), (w - 8, h * 0.52)], tension=0.6),
                  hexc("#fff0f6"), lw=3.5, shade=0.12, hl=0.4)
            shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.12, 7, 7), RED, lw=2.5, shade=0, hl=0.6)
        return (58, 66, d)
    if n == 25:   # chocolate piece
        def d(ctx, w, h):
            shape(ctx, lambda k: p_rrect(k, 6, 10, w - 12, h - 20, 6), hexc("#6a3a22"), lw=3.5, shade=0.1, hl=0.2)
            for i in range(2):
                for j in range(2):
                    shape(ctx, lambda k, i=i, j=j: p_rrect(k, 12 + i * (w - 24) / 2, 16 + j * (h - 32) / 2, (w - 24) / 2 - 4, (h - 32) / 2 - 4, 3),
                          hexc("#8a5232"), lw=0, shade=0, hl=0.3)
        return (60, 52, d)
    if n == 26:   # wafer rolls
        def d(ctx, w, h):
            for x in (0.35, 0.65):
                ctx.save()
                ctx.translate(w * x, h / 2)
                ctx.rotate(0.25 if x < 0.5 else -0.2)
                shape(ctx, lambda k: p_rrect(k, -7, -h / 2 + 6, 14, h - 12, 7), hexc("#e8b068"), lw=3, shade=0.1, hl=0.4)
                for i in range(5):
                    line(ctx, [(-6, -h / 2 + 14 + i * 10), (6, -h / 2 + 10 + i * 10)], hexc("#8a5232"), 2.5)
                ctx.restore()
        return (50, 72, d)
    if n == 27:   # cream swirl with cherry
        def d(ctx, w, h):
            for i, (rx, y) in enumerate(((24, 0.78), (18, 0.58), (11, 0.4))):
                shape(ctx, lambda k, rx=rx, y=y: p_ellipse(k, w / 2, h * y, rx, 10), hexc("#fff6ea"), lw=3, shade=0.12, hl=0.4)
            shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.22, 9, 9), hexc("#e8243c"), lw=3, shade=0.1, hl=0.7)
        return (60, 66, d)
    if n == 28:   # sugar pearls
        def d(ctx, w, h):
            r = Rng(28)
            for i in range(7):
                x, y = w / 2 + 18 * math.cos(i * 0.9), h / 2 + 14 * math.sin(i * 0.9) * (1 if i % 2 else 0.4)
                shape(ctx, lambda k, x=x, y=y: p_ellipse(k, x, y, 7, 7), r.choice([WHITE, hexc("#ffd6e6"), hexc("#e6f0ff")]), lw=2.5, shade=0.12, hl=0.8)
        return (58, 50, d)
    if n == 29:   # jelly beans
        def d(ctx, w, h):
            for (x, y, a, col) in ((0.3, 0.4, 0.5, "#ff5c8a"), (0.66, 0.36, -0.4, "#ffd23f"), (0.46, 0.68, 0.1, "#7be07b")):
                ctx.save()
                ctx.translate(w * x, h * y)
                ctx.rotate(a)
                shape(ctx, lambda k, col=col: p_smooth(k, [(-14, 2), (-8, -8), (8, -6), (14, 2), (6, 8), (-6, 6)], tension=0.6), hexc(col),
                      lw=3, shade=0.12, hl=0.6)
                ctx.restore()
        return (60, 52, d)
    if n == 30:   # meringue kiss
        def d(ctx, w, h):
            shape(ctx, lambda k: p_smooth(k, [(6, h - 6), (w * 0.3, h * 0.5), (w / 2 - 2, 6), (w / 2 + 4, h * 0.2), (w * 0.7, h * 0.5), (w - 6, h - 6)],
                                          tension=0.5), hexc("#cfe8ff"), lw=3.5, shade=0.12, hl=0.5)
        return (54, 58, d)
    if n == 31:   # crown
        def d(ctx, w, h):
            shape(ctx, lambda k: p_poly(k, [(6, h - 8), (4, h * 0.25), (w * 0.28, h * 0.55), (w / 2, 6), (w * 0.72, h * 0.55), (w - 4, h * 0.25), (w - 6, h - 8)]),
                  YELLOW, lw=3.5, shade=0.15, hl=0.6)
            for x in (0.3, 0.5, 0.7):
                shape(ctx, lambda k, x=x: p_ellipse(k, w * x, h * 0.75, 4.5, 4.5), [RED, BLUE, GREEN][int(x * 10) % 3], lw=2, shade=0, hl=0.6)
        return (66, 54, d)
    if n == 32:   # apple slice
        def d(ctx, w, h):
            shape(ctx, lambda k: (k.arc(w / 2, h * 0.3, w / 2 - 5, 0, math.pi), k.close_path()), hexc("#8fdc4a"), lw=3.5, shade=0, hl=0)
            flat(ctx, lambda k: (k.arc(w / 2, h * 0.3, w / 2 - 10, 0, math.pi), k.close_path()), hexc("#fff6d6"))
            for x in (0.4, 0.6):
                flat(ctx, lambda k, x=x: p_ellipse(k, w * x, h * 0.45, 3, 5), hexc("#6a3a22"))
        return (66, 46, d)
    if n == 33:   # watermelon
        def d(ctx, w, h):
            shape(ctx, lambda k: p_poly(k, [(w / 2, h - 4), (4, 10), (w - 4, 10)]), hexc("#3fae4a"), lw=3.5, shade=0, hl=0)
            flat(ctx, lambda k: p_poly(k, [(w / 2, h - 12), (12, 13), (w - 12, 13)]), hexc("#ff5c6a"))
            for (x, y) in ((0.4, 0.3), (0.6, 0.3), (0.5, 0.5)):
                flat(ctx, lambda k, x=x, y=y: p_ellipse(k, w * x, h * y, 2.5, 3.5), INK)
        return (60, 58, d)
    if n == 34:   # chocolate-chip cookie
        def d(ctx, w, h):
            shape(ctx, lambda k: p_ellipse(k, w / 2, h / 2, w / 2 - 5, h / 2 - 5), hexc("#e8b068"), lw=3.5, shade=0.14, hl=0.3)
            for (x, y) in ((0.35, 0.35), (0.62, 0.3), (0.5, 0.55), (0.3, 0.62), (0.7, 0.62)):
                flat(ctx, lambda k, x=x, y=y: p_ellipse(k, w * x, h * y, 4, 3.5), hexc("#5c2f1a"))
        return (62, 60, d)
    if n == 35:   # ice-cream cone
        def d(ctx, w, h):
            shape(ctx, lambda k: p_poly(k, [(w * 0.22, h * 0.45), (w * 0.78, h * 0.45), (w / 2, h - 4)]), hexc("#e8b068"), lw=3.5, shade=0.1, hl=0.2)
            line(ctx, [(w * 0.36, h * 0.5), (w * 0.56, h * 0.8)], hexc("#b07a3a"), 2.5)
            line(ctx, [(w * 0.64, h * 0.5), (w * 0.44, h * 0.8)], hexc("#b07a3a"), 2.5)
            shape(ctx, lambda k: p_ellipse(k, w / 2, h * 0.34, w * 0.34, h * 0.2), hexc("#ffb3d1"), lw=3.5, shade=0.12, hl=0.6)
        return (50, 76, d)
    raise ValueError(n)


# --------------------------------------------------------------- birthday tags (10)

TAGS = [
    ("rrect", "#ff7fb0"), ("heart", "#ff5c8a"), ("star", "#ffd23f"), ("ribbon", "#5cc8ff"), ("oval", "#b98aff"),
    ("cloud", "#8fdcff"), ("scallop", "#ffa24c"), ("flag", "#7be07b"), ("crown", "#ffd23f"), ("balloon", "#ff9fc4"),
]


def tag_lettering_colour(col):
    """The lettering of a tag: a deep shade of the plaque's own colour, dark enough to read on it."""
    return mix(col, hexc("#2a0a1e"), 0.92)


def birthday_tag(n, part="all"):
    """Birthday tag n.  part "plaque" leaves the lettering out and "lettering" draws only the letters'
    fill, so a test can measure the one against the other."""
    kind, col = TAGS[n - 1]
    col = hexc(col)

    def d(ctx, w, h):
        cx = w / 2
        py = h * 0.40          # plaque centre
        # the pick that goes into the cake: short, so that the tag at its place leaves what is below it
        # (the photo on the photo cake) in view; its rounded end inside the picture
        pw, ph = w - 12, h * 0.58
        if kind == "rrect":
            path = lambda k: p_rrect(k, 6, py - ph / 2, pw, ph, 22)
        elif kind == "heart":
            path = lambda k: p_heart(k, cx, py + 6, ph * 0.62)
        elif kind == "star":
            path = lambda k: p_star(k, cx, py + 8, ph * 0.72, ph * 0.46, 5, -math.pi / 2, 0.3)
        elif kind == "ribbon":
            path = lambda k: p_poly(k, [(6, py - ph / 2 + 6), (w - 6, py - ph / 2 + 6), (w - 26, py), (w - 6, py + ph / 2 - 6), (6, py + ph / 2 - 6), (26, py)])
        elif kind == "oval":
            path = lambda k: p_ellipse(k, cx, py, pw / 2, ph / 2)
        elif kind == "cloud":
            path = lambda k: [p_ellipse(k, cx + dx, py + dy, r1, r1 * 0.8) for dx, dy, r1 in
                              ((-pw * 0.28, 4, ph * 0.42), (0, -6, ph * 0.5), (pw * 0.28, 4, ph * 0.42))]
        elif kind == "scallop":
            path = lambda k: p_star(k, cx, py, ph * 0.58, ph * 0.5, 14, 0, 0.9)
        elif kind == "flag":
            path = lambda k: p_poly(k, [(6, py - ph / 2), (w - 6, py - ph / 2 + 8), (w - 16, py), (w - 6, py + ph / 2 - 8), (6, py + ph / 2)])
        elif kind == "crown":
            path = lambda k: p_poly(k, [(10, py + ph / 2), (6, py - ph / 2), (w * 0.3, py - ph * 0.1), (cx, py - ph / 2 - 6),
                                        (w * 0.7, py - ph * 0.1), (w - 6, py - ph / 2), (w - 10, py + ph / 2)])
        else:
            path = lambda k: p_ellipse(k, cx, py, pw * 0.42, ph * 0.58)
        big = {"heart": 19, "star": 19, "scallop": 24, "balloon": 24}.get(kind, 28)
        # the words stay inside the plaque, clear of its outline
        wide = kind in ("rrect", "ribbon", "flag", "oval")
        fit = {"heart": (0.4, 0.42, 0), "star": (0.34, 0.36, 4), "scallop": (0.42, 0.4, -2), "cloud": (0.42, 0.46, 2),
               "crown": (0.5, 0.62, 6), "balloon": (0.46, 0.5, 0)}.get(kind, (0.62, 0.8 if wide else 0.62, 0))
        words = (("Happy", py + fit[2] - big * 0.52, pw * fit[0]),
                 ("Birthday", py + fit[2] + big * 0.55, pw * fit[1]))
        ink = tag_lettering_colour(col)
        if part == "lettering":
            for word, wy, mw in words:
                text(ctx, word, cx, wy, big, ink, None, max_w=mw, sheen=False)
            return
        line(ctx, [(cx, py), (cx, py + 50)], INK, 8)
        line(ctx, [(cx, py), (cx, py + 50)], hexc("#fff6e6"), 4)
        if kind == "cloud":
            # its puffs overlap: outline them together first, so no outline runs through the middle
            stroke_path(ctx, path, ink_of(col), 9.0)
            shape(ctx, path, col, lw=0, shade=0.15, hl=0.6, hl_pos=(0.3, 0.25))
        else:
            shape(ctx, path, col, lw=4.5, shade=0.15, hl=0.6, hl_pos=(0.3, 0.25))
        inner = mix(col, (1, 1, 1), 0.75)
        if kind in ("rrect", "oval", "ribbon", "flag"):
            stroke_path(ctx, lambda k: p_rrect(k, 20, py - ph / 2 + 10, pw - 28, ph - 20, 14), inner, 3)
        if part == "all":
            # deep letters with a pale halo: they read on the plaque whatever its colour
            for word, wy, mw in words:
                text(ctx, word, cx, wy, big, ink, light(col, 0.75), lw=4.0, max_w=mw, sheen=False)
        for (sx, sy) in ((0.12, 0.1), (0.88, 0.14)):
            shape(ctx, lambda k, sx=sx, sy=sy: p_star(k, w * sx, h * sy, 8, 3.5, 4), WHITE, lw=2, shade=0, hl=0)
    return d

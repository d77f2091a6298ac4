"""Every picture of the game, by file name."""
import math

import numpy as np
from PIL import Image

import catalogue

from . import cakes, items
from .canvas import (Canvas, alpha_bbox_layer, dark, flat, frame_size, frame_sprite, soft_shadow, glow, hexc, light, line, mix, p_ellipse, p_heart,
                     p_poly, p_rrect, p_smooth, p_star, shape, shine, sprite, stroke_path, text, vgrad, layer_to_screen_y as LY)
from .items import INK, WHITE, PINK, YELLOW, BLUE, GREEN, ORANGE, PURPLE, RED

# The cakes of assets/cakes.json: their numbers, pattern counts and mould art's names.
CAKES = {c["number"]: c for c in catalogue.load()}

FULL = (768, 1024.5)    # 768 x 1366 pixels: covers layer heights -171 .. 1195

# Sprite positions (layer points) of the cake layers on the decorating and sticker tables.
SHAPE_POS = {1: (385, 766), 2: (384.5, 623), 3: (382, 606)}
CREAM_POS = {1: (383.5, 697), 2: (384.5, 626), 3: (383, 613.5)}
PATTERN_POS = {1: (384.5, 768.5), 2: (384, 623.5), 3: (382, 605)}
DOLL_POS = (379.5, 770.5)
PHOTO_POS = (382, 605)
TAG_SCREEN = (190, 130)
THUMB = (130, 105)


# The decorating table's category buttons stand at these layer heights (the scene's layout); their
# art is moved inside each picture so that all three show level, at the middle of that range.
CATEGORY_Y = {"cream": 135.95, "decoratives": 157.2, "pattern 1": 170.78, "pattern 2": 143.63, "pattern 3": 136.54}
CATEGORY_LEVEL = (min(CATEGORY_Y.values()) + max(CATEGORY_Y.values())) / 2


def badge_drop(y_layer):
    """How far (screen units, downwards) a badge standing at y_layer moves its art to show at the level."""
    return 0.75 * (y_layer - CATEGORY_LEVEL)


def framed(pos, draws):
    size = frame_size(pos, draws)
    return frame_sprite(pos, lambda k: [d(k) for d in draws], size)


def ground_shadow(draws, spread=0.5, depth=9.0, alpha=0.3):
    """A soft shadow where the drawing stands: under its lowest edge, about spread of its width wide.
    It is drawn first and inside the picture's frame, so the picture keeps its size."""
    x0, x1, ybot, _ = alpha_bbox_layer(draws, pad=0)
    cx, foot = (x0 + x1) / 2.0, LY(ybot)
    draw = lambda k: soft_shadow(k, cx, foot - depth * 0.35, (x1 - x0) * spread, depth, alpha)
    draw.is_shadow = True
    return draw


def framed_standing(pos, draws, **shadow):
    """framed() with a soft shadow under the thing (the frame is sized without it)."""
    size = frame_size(pos, draws)
    sh = ground_shadow(draws, **shadow)
    return frame_sprite(pos, lambda k: [d(k) for d in [sh] + list(draws)], size)


def framed_same(pos, draws_list):
    """Several layers that share one size (mould trios)."""
    allds = [d for ds in draws_list for d in ds if not getattr(d, "is_shadow", False)]
    size = frame_size(pos, allds)
    return [frame_sprite(pos, lambda k, ds=ds: [d(k) for d in ds], size) for ds in draws_list]


def tile(draw_inner, col=hexc("#ffffff"), w=THUMB[0], h=THUMB[1]):
    def d(ctx, ww, hh):
        shape(ctx, lambda k: p_rrect(k, 5, 7, ww - 10, hh - 10, 20), dark(col, 0.3), lw=0, shade=0, hl=0)
        shape(ctx, lambda k: p_rrect(k, 5, 4, ww - 10, hh - 12, 20), col, lw=4, shade=0.08, hl=0.0)
        draw_inner(ctx, ww, hh)
    return sprite(w, h, d)


def lying(ctx, w, h, scale, dw, dh, draw):
    """`draw` (a picture of dw x dh screen units, upright) turned a quarter to the left and scaled,
    centred in a w x h sprite."""
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(-math.pi / 2)
    ctx.scale(scale, scale)
    ctx.translate(-dw / 2, -dh / 2)
    draw(ctx)
    ctx.restore()


def thumb_from(img, col=hexc("#fff4f9"), pad=10, w=THUMB[0], h=THUMB[1]):
    """A tile with a picture fitted into it (img is a layer-pixel image, shown at 0.75 height)."""
    W, H = w, int(round(h / 0.75))
    base = tile(lambda c, a, b: None, col, w, h)
    bb = img.getbbox() or (0, 0, img.width, img.height)
    im = img.crop(bb)
    avail_w, avail_h = W - 2 * pad - 6, H - 2 * pad / 0.75 - 12
    s = min(avail_w / im.width, avail_h / im.height)
    im = im.resize((max(1, int(im.width * s)), max(1, int(im.height * s))), Image.LANCZOS)
    base.alpha_composite(im, ((W - im.width) // 2, (H - 4 - im.height) // 2))
    return base


def pattern_thumbs(c):
    """The pattern strip's thumbnails of cake c, in two layers so they show the cream the player chose:
    the cake in each cream ("thumb_s_C_pattern_cream_K.png", the table puts it under every pattern
    thumbnail) and, per pattern, the tile with the cake cut out of it and the pattern over the hole
    ("thumb_s_C_p_N.png").  Together they make the tile with the pattern on that cream."""
    def full(draw):
        cv = Canvas(768, 1366, origin=(0, 1194.667))
        draw(cv.ctx)
        return cv.image()
    count = CAKES[c]["creamTable"]["patternCount"]
    creams = [full(lambda k, n=n: cakes.draw_cream(k, c, n)) for n in range(1, 11)]
    patterns = [full(lambda k, n=n: cakes.draw_pattern(k, c, n)) for n in range(1, count + 1)]
    # one fit for all of them, so the layers line up whichever pair is shown
    boxes = [im.getbbox() for im in creams + patterns if im.getbbox()]
    bb = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))
    pad, w, h = 5, THUMB[0], THUMB[1]
    W, H = w, int(round(h / 0.75))
    avail_w, avail_h = W - 2 * pad - 6, H - 2 * pad / 0.75 - 12
    sc = min(avail_w / (bb[2] - bb[0]), avail_h / (bb[3] - bb[1]))
    size = (max(1, int((bb[2] - bb[0]) * sc)), max(1, int((bb[3] - bb[1]) * sc)))
    at = ((W - size[0]) // 2, (H - 4 - size[1]) // 2)

    def fitted(im):
        out = Image.new("RGBA", (W, H))
        out.alpha_composite(im.crop(bb).resize(size, Image.LANCZOS), at)
        return out

    out = []
    under = [fitted(im) for im in creams]
    for k, im in enumerate(under, 1):
        out.append(("thumb_s_%d_pattern_cream_%d.png" % (c, k), im))
    hole = under[0].split()[3]          # every cream has the same outline
    for n, im in enumerate(patterns, 1):
        base = tile(lambda a, b, d: None, hexc("#eefcff"), w, h)
        alpha = Image.eval(hole, lambda v: 255 - v)
        base.putalpha(Image.fromarray((np.asarray(base.split()[3], dtype=np.uint16) * np.asarray(alpha, dtype=np.uint16) // 255).astype(np.uint8)))
        base.alpha_composite(fitted(im))
        out.append((("thumb_s_1_p_%d.png" % n) if c == 1 else ("thumb_s_%d_p_%d.png" % (c, n)), base))
    return out


def cake_layers(c, cream, pattern, doll=None, photo=None, decor=(), tag=None):
    ds = [lambda k: cakes.draw_cream(k, c, cream)]
    if photo:
        ds.append(lambda k: cakes.draw_photo_on_cake(k, photo))
    if pattern:
        ds.append(lambda k: cakes.draw_pattern(k, c, pattern))
    for (n, x, y) in decor:
        ds.append(lambda k, n=n, x=x, y=y: _decor_at(k, n, x, y))
    if doll:
        ds.append(lambda k: cakes.draw_doll(k, doll))
    if tag:
        tx, ty = cakes.TAG_POINTS[c]
        ds.append(lambda k: _tag_at(k, tag, tx, LY(ty)))
    return ds


def _decor_at(ctx, n, x, y):
    w, h, d = items.decorative(n)
    ctx.save()
    ctx.translate(x - w / 2, y - h / 2)
    d(ctx, w, h)
    ctx.restore()


def _tag_at(ctx, n, x, y, s=1.0):
    w, h = TAG_SCREEN
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s, s)
    ctx.translate(-w / 2, -h / 2)
    items.birthday_tag(n)(ctx, w, h)
    ctx.restore()


def showcase(c):
    """The finished cake of the cake-selection strip, on its board."""
    sk, up2, up3 = cakes.SK, 26.7, 24.0
    dec = {1: [(2, 330, LY(sk(600))), (18, 440, LY(sk(620))), (21, 385, LY(sk(560))), (12, 300, LY(sk(700))), (12, 470, LY(sk(700)))],
           2: [(1, 270, LY(700 + up2)), (2, 340, LY(720 + up2)), (21, 430, LY(710 + up2)), (1, 500, LY(700 + up2)),
               (10, 320, LY(780 + up2) - 30), (10, 450, LY(780 + up2) - 30)],
           3: [(18, 240, LY(565 + up3)), (18, 528, LY(565 + up3)), (12, 240, LY(700 + up3)), (12, 530, LY(700 + up3))]}[c]
    ds = [lambda k: cakes.draw_plate(k, c)]
    ds += cake_layers(c, {1: 1, 2: 2, 3: 9}[c], {1: 4, 2: 1, 3: 4}[c], doll=1 if c == 1 else None,
                      photo=1 if c == 3 else None, decor=dec, tag=None)
    cv = Canvas(768, 1366, origin=(0, 1194.667))
    for d in ds:
        d(cv.ctx)
    im = cv.image()
    bb = im.getbbox()
    im = im.crop((bb[0] - 6, bb[1] - 6, bb[2] + 6, bb[3] + 6))
    # even sizes keep the centre on whole pixels
    W, H = im.width + (im.width % 2), im.height + (im.height % 2)
    out = Image.new("RGBA", (W, H))
    out.alpha_composite(im, (0, 0))
    return out


def build_images(put, log):
    # ---------------------------------------------------------- backgrounds and overlays
    put("cm_bg.png", sprite(*FULL, items.bg_kitchen))
    put("cd_bg.png", sprite(*FULL, items.bg_party))
    put("cd_table_1.png", sprite(*FULL, items.table))
    put("bg_title_screen.png", sprite(*FULL, items.title_bg))
    put("overlay.png", sprite(*FULL, lambda k, w, h: flat(k, lambda q: q.rectangle(0, 0, w, h), hexc("#2a1030"), 0.62)))
    put("white_bg.png", sprite(*FULL, lambda k, w, h: flat(k, lambda q: q.rectangle(0, 0, w, h), WHITE, 1.0)))
    log("backgrounds")

    def splash(ctx, w, h):
        vgrad(ctx, 0, 0, w, h, hexc("#ffd0ea"), hexc("#8fdcff"))
        for i in range(24):
            a = i * math.pi / 12
            flat(ctx, lambda k, a=a: p_poly(k, [(384, 440), (384 + 1400 * math.cos(a), 440 + 1400 * math.sin(a)),
                                                (384 + 1400 * math.cos(a + 0.13), 440 + 1400 * math.sin(a + 0.13))]), WHITE, 0.25)
        items._big_cake(ctx, 384, 640, 1.3)
        text(ctx, "Tovanelle", 384, 230, 120, hexc("#ff6fa8"), INK, lw=14)
        text(ctx, "Birthday Cake Maker", 384, 330, 46, WHITE, INK, lw=8)
        # a calm raspberry band along the bottom edge for the white "Loading..." caption
        shape(ctx, lambda k: p_smooth(k, [(-60, h + 60), (-60, 962), (190, 944), (384, 952), (580, 942), (828, 960), (828, h + 60)]),
              hexc("#b2457c"), lw=6, shade=0.0, hl=0.0)
        for i, hx in enumerate((44, 130, 216, 552, 638, 724)):   # none behind the caption
            shape(ctx, lambda k, hx=hx, i=i: p_heart(k, hx, 996 - 8 * (i % 2), 9), hexc("#d46a9e"), lw=0, shade=0, hl=0)
    put("splash_screen_android.png", sprite(*FULL, splash))

    def title(ctx, w, h):
        shape(ctx, lambda k: p_rrect(k, 20, 120, w - 40, 110, 50), hexc("#ffffff"), lw=6, shade=0.1, hl=0.0)
        text(ctx, "Tovanelle", w / 2, 88, 112, hexc("#ff6fa8"), INK, lw=14)
        text(ctx, "Birthday Cake Maker", w / 2, 176, 50, hexc("#5cc8ff"), INK, lw=8, max_w=w - 90)
        for x, y, s in ((40, 40, 22), (w - 36, 60, 18), (60, 210, 14), (w - 60, 214, 16)):
            shape(ctx, lambda k, x=x, y=y, s=s: p_star(k, x, y, s, s * 0.45, 5), YELLOW, lw=3, hl=0.5)
    put("title.png", sprite(560, 250, title))

    def share_bottom(ctx, w, h):
        shape(ctx, lambda k: p_rrect(k, -20, 10, w + 40, h + 20, 30), hexc("#ff7fb0"), lw=5, shade=0.1, hl=0.3)
        text(ctx, "Made with Tovanelle", w / 2 - 20, h / 2 + 6, 44, WHITE, INK, lw=7)
        shape(ctx, lambda k: p_heart(k, w / 2 + 230, h / 2 + 6, 18), hexc("#ff4f7b"), lw=4, hl=0.5)
    put("share_bg_bottom.png", sprite(768, 90, share_bottom))

    def board(title_txt, sub=None):
        def d(ctx, w, h):
            shape(ctx, lambda k: p_rrect(k, 10, 40, w - 20, h - 50, 40), hexc("#fff6fa"), lw=6, shade=0.1, hl=0, shade_off=(0, 8))
            stroke_path(ctx, lambda k: p_rrect(k, 26, 56, w - 52, h - 82, 30), hexc("#ffc3dc"), 5)
            shape(ctx, lambda k: p_poly(k, [(40, 18), (w - 40, 18), (w - 10, 50), (w - 40, 86), (40, 86), (10, 50)]), hexc("#ff7fb0"),
                  lw=5, shade=0.12, hl=0.4)
            text(ctx, title_txt, w / 2, 52, 44, WHITE, INK, lw=7, max_w=w - 120)
            if sub:
                text(ctx, sub, w / 2, h * 0.5, 30, hexc("#ff6fa8"), None, max_w=w - 80)
            for x, y in ((44, h - 44), (w - 44, h - 44)):
                shape(ctx, lambda k, x=x, y=y: p_heart(k, x, y, 14), PINK, lw=3, hl=0.5)
        return d
    put("bg_saved.png", sprite(480, 300, board("Saved!", "Your cake is in the gallery")))

    def not_saved(ctx, w, h):
        # The saved board's frame with a picture a child reads without words: a photo crossed out.
        board("Oops!")(ctx, w, h)
        fx, fy, fw, fh = w / 2 - 62, h * 0.46 - 44, 124, 88  # above the close button
        shape(ctx, lambda k: p_rrect(k, fx, fy, fw, fh, 14), hexc("#bfe6ff"), lw=5, shade=0.1, hl=0.3)
        shape(ctx, lambda k: p_poly(k, [(fx + 8, fy + fh - 8), (fx + 46, fy + 34), (fx + 74, fy + 62), (fx + 92, fy + 48),
                                         (fx + fw - 8, fy + fh - 8)]), GREEN, lw=4, shade=0.1, hl=0)
        shape(ctx, lambda k: p_ellipse(k, fx + fw - 28, fy + 24, 12, 12), YELLOW, lw=3, hl=0.5)
        for a, b in (((fx - 10, fy - 10), (fx + fw + 10, fy + fh + 10)), ((fx + fw + 10, fy - 10), (fx - 10, fy + fh + 10))):
            line(ctx, [a, b], INK, 26)
            line(ctx, [a, b], RED, 16)
    put("bg_not_saved.png", sprite(480, 300, not_saved))
    put("bg_ready_to_serve.png", sprite(600, 420, board("Ready to Serve!")))
    put("BottomPanelCakeDecor.png", sprite(768, 112.5, strip_panel))

    def hint_bubble(ctx, w, h):
        shape(ctx, lambda k: (p_rrect(k, 6, 6, w - 12, h - 30, 24), k.move_to(40, h - 26), k.line_to(30, h - 4), k.line_to(70, h - 26)),
              hexc("#ffffff"), lw=4.5, shade=0.08, hl=0)
        text(ctx, "Tap 3 times", w / 2 + 20, 34, 26, hexc("#ff6fa8"), None, max_w=w - 70)
        text(ctx, "to remove", w / 2 + 20, 64, 26, hexc("#ff6fa8"), None, max_w=w - 70)
        for i in range(3):
            shape(ctx, lambda k, i=i: p_ellipse(k, 28, 22 + i * 20, 7, 7), [PINK, YELLOW, BLUE][i], lw=2.5, hl=0.5)
    put("game_hint_decorative.png", sprite(190, 120, hint_bubble))
    # the fingertip at the centre; tall enough for the hand and its cuff below it
    put("hand.png", sprite(200, 250, items.hand))
    log("panels")

    # ---------------------------------------------------------- buttons
    rb = (64, 63)
    put("btn_settings.png", sprite(*rb, items.round_button(items.ico_gear, PURPLE)))
    put("btn_map.png", sprite(*rb, items.round_button(items.ico_map, GREEN)))
    put("btn_home.png", sprite(*rb, items.round_button(items.ico_home, BLUE)))
    put("btn_share.png", sprite(*rb, items.round_button(items.ico_share, ORANGE)))
    put("btn_preview.png", sprite(*rb, items.round_button(items.ico_eye, hexc("#4fd1c5"))))
    put("btn_save.png", sprite(*rb, items.round_button(items.ico_save, PINK)))
    put("btn_music_on.png", sprite(*rb, items.round_button(lambda k, x, y, r: items.ico_note(k, x, y, r), YELLOW)))
    put("btn_music_off.png", sprite(*rb, items.round_button(lambda k, x, y, r: items.ico_note(k, x, y, r, True), hexc("#c0b8c8"))))
    put("btn_sound_on.png", sprite(*rb, items.round_button(lambda k, x, y, r: items.ico_sound(k, x, y, r), BLUE)))
    put("btn_sound_off.png", sprite(*rb, items.round_button(lambda k, x, y, r: items.ico_sound(k, x, y, r, True), hexc("#c0b8c8"))))
    put("btn_rate.png", sprite(*rb, items.round_button(items.ico_star, hexc("#ff9a3c"))))
    put("btn_close.png", sprite(*rb, items.round_button(items.ico_close, RED)))
    put("btn_rotate_left.png", sprite(*rb, items.round_button(lambda k, x, y, r: items.ico_rotate(k, x, y, r, -1), PURPLE)))
    put("btn_rotate_right.png", sprite(*rb, items.round_button(lambda k, x, y, r: items.ico_rotate(k, x, y, r, 1), PURPLE)))
    put("btn_next.png", sprite(96, 84, items.round_button(lambda k, x, y, r: items.ico_arrow(k, x, y, r, 1), GREEN)))
    put("btn_back.png", sprite(96, 84, items.round_button(lambda k, x, y, r: items.ico_arrow(k, x, y, r, -1), GREEN)))
    put("btn_play.png", sprite(240, 100, items.pill_button("PLAY", GREEN, lambda k, x, y, r: items.ico_arrow(k, x, y, r, 1), 58)))
    put("btn_more.png", sprite(108, 56, items.pill_button("More", ORANGE, None, 28)))
    names = {"btn_princess_bitrhday_cake.png": ("Princess Cake", PINK),
             "btn_choco_brownie_birthday_cake.png": ("Choco Brownie Cake", hexc("#c07a4a")),
             "btn_photo_birthday_cake.png": ("Photo Cake", BLUE)}
    for fn, (label, col) in names.items():
        put(fn, sprite(420, 90, items.pill_button(label, col, None, 44)))

    cat = (190, 150)
    put("btn_cream.png", sprite(*cat, items.badge_button("Cream", PINK, lambda k, x, y, r: (
        k.save(), k.translate(x, y + 4), k.scale(0.7, 0.7), k.translate(-55, -52), _piping_bag(k, 110, 105, hexc("#8fe3bd"), 4), k.restore()),
        badge_drop(CATEGORY_Y["cream"]))))
    put("btn_decoratives.png", sprite(*cat, items.badge_button("Toppings", hexc("#ff9a3c"), lambda k, x, y, r: _decor_at(k, 1, x, y),
                                                               badge_drop(CATEGORY_Y["decoratives"]))))
    put("btn_photo_capture1.png", sprite(*cat, items.badge_button("Photo", BLUE, lambda k, x, y, r: (
        shape(k, lambda q: p_rrect(q, x - r * 1.1, y - r * 0.7, r * 2.2, r * 1.5, 8), hexc("#5a6070"), lw=3.5, hl=0.3),
        shape(k, lambda q: p_ellipse(q, x, y + 2, r * 0.5, r * 0.5), hexc("#8fdcff"), lw=3, hl=0.7)))))
    put("btn_doll.png", sprite(*cat, items.badge_button("Doll", PURPLE, lambda k, x, y, r: _mini(k, lambda q: cakes.draw_doll(q, 1, cakes.DOLL_FIRST_WAIST, 1.0), (385, 95), x, y, 0.5))))
    put("btn_birthday_tag.png", sprite(*cat, items.badge_button("Tags", GREEN, lambda k, x, y, r: _tag_at(k, 1, x, y + 6, 0.4))))
    for c in CAKES:
        put("btn_shape_%d_pattern.png" % c, sprite(*cat, items.badge_button("Pattern", hexc("#4fd1c5"),
            lambda k, x, y, r, c=c: _mini(k, lambda q: (cakes.draw_cream(q, c, 3), cakes.draw_pattern(q, c, 2)),
                                          {1: (385, 360), 2: (385, 425), 3: (383, 435)}[c], x, y, {1: 0.24, 2: 0.2, 3: 0.19}[c]),
            badge_drop(CATEGORY_Y["pattern %d" % c]))))
    log("buttons")

    # ---------------------------------------------------------- the cakes
    for c in CAKES:
        # the bare cake and every cream stand on the cake's plate (the same pixels in each)
        put("shape_%d.png" % c, framed(SHAPE_POS[c], [lambda k, c=c: cakes.draw_plate(k, c), lambda k, c=c: cakes.draw_shape(k, c)]))
        for n in range(1, 11):
            put("s_%d_c_%d.png" % (c, n), framed(CREAM_POS[c], [lambda k, c=c: cakes.draw_plate(k, c),
                                                                 lambda k, c=c, n=n: cakes.draw_cream(k, c, n)]))
        for n in range(1, CAKES[c]["creamTable"]["patternCount"] + 1):
            put("s_%d_p_%d.png" % (c, n), framed(PATTERN_POS[c], [lambda k, c=c, n=n: cakes.draw_pattern(k, c, n)]))
        # decoratives mask: drawn with a (1, 1.2) scale about its position, so squeeze it by 1/1.2 here
        mx, my = CREAM_POS[c][0] - 5, CREAM_POS[c][1]
        eff = framed((mx, my), [lambda k, c=c: cakes.draw_silhouette(k, c)])
        squeezed = eff.resize((eff.width, int(round(eff.height / 1.2))), Image.LANCZOS)
        mask = Image.new("RGBA", eff.size)
        mask.alpha_composite(squeezed, (0, (eff.height - squeezed.height) // 2))
        put("white_bgDummy_%d.png" % c, _whiten(mask))
        log("cake %d" % c)
    put("white_bgDummy.png", _whiten(framed((384, 659), [lambda k: cakes.draw_union_mask(k, (TAG_SCREEN[0], TAG_SCREEN[1] / 0.75))])))
    for n in range(1, 11):
        put("s_1_d_%d.png" % n, framed(DOLL_POS, [lambda k, n=n: cakes.draw_doll(k, n)]))
        put("s_3_d_%d.png" % n, framed(PHOTO_POS, [lambda k, n=n: cakes.draw_photo_on_cake(k, n)]))
        put("birthday_tag_%d.png" % n, sprite(*TAG_SCREEN, items.birthday_tag(n)))
    put("princess_birthday_cake.png", showcase(1))
    put("choco_brownie_birthday_cake.png", showcase(2))
    put("photo_birthday_cake.png", showcase(3))
    log("cake items")

    # ---------------------------------------------------------- decoratives and thumbnails
    def deco_sprite(n, f=1):
        # the tall ones (candle, candy cane, lollipop, flag, wafers, cone) keep their size so they fit the
        # flattest cake's drag region; the others are drawn a fifth bigger
        w, h, d = items.decorative(n, f)
        s = 1.0 if n in (10, 20, 14, 15, 26, 35) else 1.2
        return sprite(w * s, h * s, lambda k, ww, hh: (k.scale(s, s), d(k, w, h)))

    for n in range(1, 36):
        if n in (10, 12):
            for f in (1, 2):
                put("cake_decorative_%d_%d.png" % (n, f), deco_sprite(n, f))
        else:
            put("cake_decorative_%d.png" % n, deco_sprite(n))
        w, h, d = items.decorative(n)
        tcol = [hexc("#fff0f6"), hexc("#eefaff"), hexc("#fffbe6"), hexc("#f0fff0")][n % 4]
        put("thumb_cake_decorative_%d.png" % n, thumb_from(sprite(w, h, d), tcol, pad=16))
    for n in range(1, 11):
        col = cakes.cream_color(n)
        put("thumb_cream_%d.png" % n, sprite(110, 105, lambda k, w, h, col=col, n=n: _piping_bag(k, w, h, col, n)))
        put("thumb_s_3_d_%d.png" % n, tile(lambda k, w, h, n=n: (k.save(), k.translate(12, 12), cakes.draw_photo_content(k, n, w - 24, h - 28), k.restore()),
                                           hexc("#ffffff")))
        put("thumb_s_1_d_%d.png" % n, thumb_from(framed(DOLL_POS, [lambda k, n=n: cakes.draw_doll(k, n)]), hexc("#f6eeff"), pad=10))
        put("thumb_birthday_tag_%d.png" % n, thumb_from(sprite(*TAG_SCREEN, items.birthday_tag(n)), hexc("#f0fff4"), pad=8))
    for c in CAKES:
        for name, im in pattern_thumbs(c):
            put(name, im)
    log("thumbnails")

    # ---------------------------------------------------------- batter kitchen
    put("cm_stove.png", framed_standing((389.5, 589), [items.stove], spread=0.56, depth=12))
    put("cm_stove_btn.png", sprite(56, 56, items.stove_knob))
    pan_size = frame_size((479, 711), [lambda k: items.pan(k, False), lambda k: items.pan(k, True)])
    put("cm_fry_pan.png", frame_sprite((479, 711), lambda k: items.pan(k, False), pan_size))
    put("cm_fry_pan_front.png", frame_sprite((479, 711), lambda k: items.pan(k, True), pan_size))
    put("cm_butter_dish.png", sprite(150, 80, lambda k, w, h: items.butter_dish(k, w, h, False)))
    put("cm_butter_dish_empty.png", sprite(150, 80, lambda k, w, h: items.butter_dish(k, w, h, True)))
    put("cm_butter_move.png", sprite(100, 56, lambda k, w, h: items.butter_block(k, w / 2, h / 2 - 4, 1.0)))
    put("cm_butter_melt.png", sprite(176, 48, items.butter_melt))
    bowl_pos = (379, 626.5)
    bsize = frame_size(bowl_pos, [items.bowl_back, items.bowl_front])
    bowl_shadow = ground_shadow([items.bowl_back, items.bowl_front], spread=0.34, depth=10)
    put("cm_bowl.png", frame_sprite(bowl_pos, lambda k: (bowl_shadow(k), items.bowl_back(k)), bsize))
    put("cm_bowl_front.png", frame_sprite(bowl_pos, items.bowl_front, bsize))
    put("cm_cake_paste_1.png", frame_sprite(bowl_pos, lambda k: items.bowl_paste(k, 1), bsize))
    put("cm_cake_paste_2.png", frame_sprite(bowl_pos, lambda k: items.bowl_paste(k, 2), bsize))
    put("cm_gram_flour_mix.png", framed((383.5, 617.5), [items.bowl_flour]))
    put("cm_egg_yolk.png", sprite(60, 40, lambda k, w, h: items.yolk(k, w, h)))
    put("cm_egg_yolk_drop.png", sprite(40, 52, lambda k, w, h: items.yolk(k, w, h, True)))
    for n in (1, 2, 3):
        put("cm_egg_%d.png" % n, sprite(54, 63, lambda k, w, h: items.egg(k, w, h)))
    put("cm_egg_move.png", sprite(54, 63, lambda k, w, h: items.egg(k, w, h)))
    put("cm_egg_move_crack.png", sprite(54, 63, items.egg_crack))
    put("cm_break_egg.png", sprite(110, 60, items.broken_egg))
    put("cm_egg_dish.png", sprite(190, 70, items.egg_dish))
    put("cm_spoon.png", sprite(130, 200, items.spoon))
    # The bag and the blender lie on their sides while they wait, so that just below the screen they are
    # wholly out of sight (and out of reach); picked up, they are drawn upright or tilted.
    put("cm_gram_flour.png", sprite(150, 104, lambda k, w, h: lying(k, w, h, 0.74, 150, 170,
                                                                   lambda c: items.flour_bag(c, 150, 170, 0.0, -math.pi / 2))))
    put("cm_gram_flour_move.png", sprite(230, 230, lambda k, w, h: items.flour_bag(k, w, h, math.radians(-115))))
    put("cm_blender.png", sprite(250, 112, lambda k, w, h: lying(k, w, h, 1.0, 110, 243,
                                                                lambda c: items.blender(c, 110, 243))))
    put("cm_blender_move.png", sprite(110, 243, items.blender))
    ppos = (565, 828.5)
    psize = frame_size(ppos, [lambda k: items.pour_bowl(k, "back"), lambda k: items.pour_bowl(k, "front")])
    put("cm_bowl_move.png", frame_sprite(ppos, lambda k: items.pour_bowl(k, "back"), psize))
    put("cm_cake_paste.png", frame_sprite(ppos, lambda k: items.pour_bowl(k, "paste"), psize))
    put("cm_bowl_front_move.png", frame_sprite(ppos, lambda k: items.pour_bowl(k, "front"), psize))
    put("cm_cake_paste_move.png", framed((473, 683.5), [items.pour_stream]))
    names = {c: (m["mould"], m["paste"], m["front"], m["baked"]) for c, m in ((c, CAKES[c]["mould"]) for c in CAKES)}
    baked_off = {1: 0.0, 2: -2.5, 3: -3.5}     # baked cake stands this far left of the mould on the tray
    for c in CAKES:
        pos, back = items.mould(c, "back")
        _, paste = items.mould(c, "paste")
        _, front = items.mould(c, "front")
        _, baked = items.mould(c, "baked")
        ims = framed_same(pos, [[ground_shadow([back, front], spread=0.5, depth=9), back], [paste], [front]])
        for fn, im in zip(names[c][:3], ims):
            put(fn, im)
        bpos = (pos[0] + baked_off[c], pos[1])
        put(names[c][3], framed(bpos, [baked]))
    log("kitchen")

    # ---------------------------------------------------------- oven
    put("cm_owen.png", framed_standing((383.5, 478), [items.oven_body], spread=0.55, depth=12))
    put("cm_oven_closed.png", framed((382.5, 369.5), [items.oven_door_closed]))
    put("cm_oven_open.png", framed((383, 168.5), [items.oven_door_open]))
    put("cm_oven_btn.png", sprite(80, 80, items.oven_dial))
    put("cm_oven_bar.png", sprite(300, 24, items.oven_bar))
    put("cm_owen_tray.png", sprite(523, 82.5, items.oven_tray))
    log("oven")

    # ---------------------------------------------------------- particle textures and confetti page
    put("particle_spark.png", sprite(32, 24, lambda k, w, h: (glow(k, w / 2, h / 2, 9, WHITE, 0.9),
        flat(k, lambda q: p_star(q, w / 2, h / 2, 15, 3.2, 4, -math.pi / 2, 0.25), WHITE))))
    put("particle_star.png", sprite(48, 36, lambda k, w, h: shape(k, lambda q: p_star(q, w / 2, h / 2, 16, 7, 5), WHITE, lw=0, shade=0, hl=0)))
    put("particle_flame.png", sprite(48, 36, lambda k, w, h: glow(k, w / 2, h / 2, 18, WHITE, 1.0)))
    put("particle_dust.png", sprite(32, 24, lambda k, w, h: glow(k, w / 2, h / 2, 14, WHITE, 0.8)))
    put("particle_steam.png", sprite(64, 48, lambda k, w, h: glow(k, w / 2, h / 2, 26, WHITE, 0.7)))


def strip_panel(ctx, w, h):
    """The tray the item strips slide on: a lit pink panel with an arrow tab at each end, the sign
    that the strip moves sideways."""
    shape(ctx, lambda q: p_rrect(q, 6, 6, w - 12, h - 12, 36), hexc("#ffd6e8"), lw=5, shade=0.1, hl=0.3)
    stroke_path(ctx, lambda q: p_rrect(q, 18, 16, w - 36, h - 32, 26), WHITE, 4)
    for side in (-1, 1):
        x = w / 2 + side * (w / 2 - 30)
        shape(ctx, lambda q, x=x: p_ellipse(q, x, h / 2, 17, 22), hexc("#ff7fb0"), lw=3.5, shade=0.15, hl=0.5)
        ax = x + side * 5
        shape(ctx, lambda q, ax=ax: p_poly(q, [(ax, h / 2), (ax - side * 10, h / 2 - 11), (ax - side * 10, h / 2 + 11)]),
              WHITE, lw=0, shade=0, hl=0)


def _whiten(img):
    a = img.split()[3]
    out = Image.new("RGBA", img.size, (255, 255, 255, 0))
    out.putalpha(a)
    return out


def _mini(ctx, draw, centre, x, y, s):
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s, s)
    ctx.translate(-centre[0], -centre[1])
    draw(ctx)
    ctx.restore()


def _piping_bag(ctx, w, h, col, n):
    """The cream picker: a piping bag full of that cream (it also travels over the cake)."""
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(math.radians(25))
    shape(ctx, lambda k: p_poly(k, [(-34, -44), (34, -44), (8, 30), (-8, 30)]), hexc("#f4f6fa"), lw=4, shade=0.1, hl=0.5)
    shape(ctx, lambda k: p_poly(k, [(-28, -20), (28, -20), (8, 26), (-8, 26)]), col, lw=3, shade=0.12, hl=0.5)
    if n == 10:
        from .cakes import RAINBOW
        for i, rc in enumerate(RAINBOW[:4]):
            flat(ctx, lambda k, i=i: p_poly(k, [(-28 + i * 3, -20 + i * 11), (28 - i * 3, -20 + i * 11), (25 - i * 3, -9 + i * 11), (-25 + i * 3, -9 + i * 11)]), rc)
    shape(ctx, lambda k: p_rrect(k, -38, -52, 76, 14, 6), hexc("#ff7fb0"), lw=3.5, shade=0, hl=0.4)
    shape(ctx, lambda k: p_poly(k, [(-9, 28), (9, 28), (0, 44)]), hexc("#c9d3e0"), lw=3, shade=0, hl=0.5)
    shape(ctx, lambda k: p_star(k, 0, 50, 8, 4.5, 6, 0, 0.6), col, lw=2.5, shade=0.1, hl=0.4)
    ctx.restore()

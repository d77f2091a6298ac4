#!/usr/bin/python3
"""The image sizes decide every hit box.  From the real pictures in Resources/ and the layout points
of the scenes, check that every gesture can be made: drop targets can be reached, tap targets are not
covered by the items tested before them, strips and panels do not hide their neighbours, and the
cake's layers line up (pattern, photo and doll on the cream; decoratives inside the outline masks).

All coordinates are the scenes' layer coordinates (origin bottom left, y up); the screen shows layer
x 0..768 and y -170.7..1194.7 (the root layer is drawn at a vertical scale of 0.75)."""
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
import catalogue  # noqa: E402  (the cakes)

CAKES = {c["number"]: c for c in catalogue.load()}

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
I5 = 168.0
SCREEN = (0.0, -512.0 / 3, 768.0, 1194.0 + 2.0 / 3)   # x0, y0, x1, y1 of the visible layer
PARK = (100000, 100000)

_cache = {}
problems = []
checks = 0


def img(name):
    if name not in _cache:
        _cache[name] = Image.open(os.path.join(RES, name)).convert("RGBA")
    return _cache[name]


def size(name):
    return img(name).size


def box(name, pos, scale=(1.0, 1.0), anchor=(0.5, 0.5)):
    w, h = size(name)
    w, h = w * scale[0], h * scale[1]
    x0 = pos[0] - anchor[0] * w
    y0 = pos[1] - anchor[1] * h
    return (x0, y0, x0 + w, y0 + h)


def rect(x, y, w, h):
    return (x, y, x + w, y + h)


def inside(p, b):
    return b[0] <= p[0] <= b[2] and b[1] <= p[1] <= b[3]


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def area(b):
    return max(0.0, b[2] - b[0]) * max(0.0, b[3] - b[1])


def inter(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def centre(b):
    return ((b[0] + b[2]) / 2, (b[1] + b[3]) / 2)


def check(ok, msg):
    global checks
    checks += 1
    if not ok:
        problems.append(msg)


def on_screen(b, what, frac=1.0):
    vis = area(inter(b, SCREEN))
    check(vis >= frac * area(b) - 1e-6, "%s is not on the screen (%.0f%% visible)" % (what, 100 * vis / max(area(b), 1)))


def uncovered_fraction(target, covers, samples=40):
    """Share of target's box that none of the covering boxes contains (grid sampling)."""
    xs = np.linspace(target[0], target[2], samples)
    ys = np.linspace(target[1], target[3], samples)
    free = 0
    for x in xs:
        for y in ys:
            if not any(inside((x, y), c) for c in covers):
                free += 1
    return free / float(samples * samples)


def tap_target(name_b, covers, what, need=0.35):
    """A tap target must keep its centre and a fair share of its box free of earlier-tested items."""
    c = centre(name_b)
    check(not any(inside(c, k) for k in covers), "%s: its centre is covered by an item tested before it" % what)
    f = uncovered_fraction(name_b, covers)
    check(f >= need, "%s: only %.0f%% of it can be tapped" % (what, 100 * f))


def alpha_at(name, pos, p, scale=(1.0, 1.0)):
    """Alpha of sprite `name` (centred at pos, scaled) at layer point p, 0 outside."""
    im = img(name)
    w, h = im.size
    u = (p[0] - pos[0]) / scale[0] + w / 2.0
    v = h / 2.0 - (p[1] - pos[1]) / scale[1]
    if u < 0 or v < 0 or u >= w or v >= h:
        return 0
    return im.getpixel((int(u), int(v)))[3]


def coverage(top, top_pos, base, base_pos, base_scale=(1.0, 1.0), step=3):
    """Share of top's opaque pixels that lie over opaque pixels of base (both placed in the layer)."""
    a = np.asarray(img(top))[..., 3]
    ys, xs = np.nonzero(a[::step, ::step] > 128)
    if len(xs) == 0:
        return 0.0
    w, h = size(top)
    hit = 0
    for x, y in zip(xs * step, ys * step):
        p = (top_pos[0] - w / 2.0 + x + 0.5, top_pos[1] + h / 2.0 - y - 0.5)
        if alpha_at(base, base_pos, p, base_scale) > 20:
            hit += 1
    return hit / float(len(xs))


# ------------------------------------------------------------------ toolbar and menus

def toolbar():
    y = 966.931 + I5
    slots = {"music": (145.372, y), "sound": (238.744, y), "preview": (332.115, y), "share": (425.487, y), "settings": (52, y),
             "map": (52, 873.931 + I5)}
    imgs = {"music": "btn_music_on.png", "sound": "btn_sound_on.png", "preview": "btn_preview.png", "share": "btn_share.png",
            "settings": "btn_settings.png", "map": "btn_map.png"}
    for save_x, variant in ((512.48, "plain"), (518.0, "animated")):
        s = dict(slots, save=(save_x, y))
        i = dict(imgs, save="btn_save.png")
        boxes = {k: box(i[k], s[k]) for k in s}
        for k, b in boxes.items():
            on_screen(b, "toolbar %s button (%s)" % (k, variant))
            for k2, b2 in boxes.items():
                if k < k2:
                    check(not overlap(b, b2), "toolbar %s and %s buttons overlap (%s)" % (k, k2, variant))
    for n in ("btn_music_off.png", "btn_sound_off.png", "btn_home.png"):
        check(size(n) == size("btn_settings.png"), "%s differs in size from the other toolbar buttons" % n)


def main_menu():
    folded = (713.5, 49.5 - I5)
    pos = {"settings": folded, "music": (713.5, 134.5 - I5), "sound": (713.5, 219.5 - I5), "rate": (628.5, 49.5 - I5)}
    imgs = {"settings": "btn_settings.png", "music": "btn_music_on.png", "sound": "btn_sound_on.png", "rate": "btn_rate.png"}
    boxes = {k: box(imgs[k], pos[k]) for k in pos}
    for k, b in boxes.items():
        on_screen(b, "main-menu %s button" % k)
        for k2, b2 in boxes.items():
            if k < k2:
                check(not overlap(b, b2), "main-menu %s and %s buttons overlap when unfolded" % (k, k2))
    play = box("btn_play.png", (174, 185))
    more = box("btn_more.png", (713.5, 969 + I5))
    title = box("title.png", (370.5, 809.5 + I5))
    for b, w in ((play, "play button"), (more, "more-games button"), (title, "title")):
        on_screen(b, w)
    check(not overlap(title, more), "the title covers the more-games button")
    check(not any(overlap(play, b) for b in boxes.values()), "the play button meets the settings buttons")
    full_screen("bg_title_screen.png")


def full_screen(name):
    b = box(name, (384, 512))
    check(b[0] <= 0 and b[2] >= 768 and b[1] <= SCREEN[1] + 0.5 and b[3] >= SCREEN[3] - 0.5, "%s does not cover the whole screen" % name)


def cake_selection():
    nxt = box("btn_next.png", (700, 417.5 + I5))
    back = box("btn_back.png", (68, 417.5 + I5))
    more = box("btn_more.png", (713.5, 969 + I5))
    # the cakes stand one page (768) apart from 386 on, their name buttons half a point right, at 145
    pages = [(c["selection"]["image"], (386 + 768 * i, c["selection"]["y"]), c["selection"]["nameButton"], (386.5 + 768 * i, 145))
             for i, c in enumerate(CAKES.values())]
    for i, (cake, cpos, btn, bpos) in enumerate(pages):
        # each cake is shown after i scrolls of one screen
        cb = box(cake, (cpos[0] - 768 * i, cpos[1]))
        bb = box(btn, (bpos[0] - 768 * i, bpos[1]))
        on_screen(cb, cake)
        on_screen(bb, btn)
        check(not overlap(cb, bb), "%s meets its name button" % cake)
        tap_target(cb, [nxt, back, more], cake + " (arrows and more-games are tested first)", 0.8)
        tap_target(bb, [nxt, back, more], btn, 0.9)
        # the other cakes lie outside the screen
        for j in range(len(pages)):
            if j != i:
                other = pages[j][:2]
                ob = box(other[0], (other[1][0] - 768 * i, other[1][1]))
                check(area(inter(ob, SCREEN)) == 0, "%s shows while %s is in view" % (other[0], cake))
    on_screen(nxt, "next arrow")
    on_screen(back, "back arrow")
    check(not overlap(nxt, more), "next arrow meets the more-games button")


# ------------------------------------------------------------------ batter kitchen

def kitchen():
    full_screen("cm_bg.png")
    knob = box("cm_stove_btn.png", (385.5, 549.58))
    tap_target(knob, [], "gas knob")
    on_screen(knob, "gas knob")
    check(inside((402, 538), knob), "the first hint's fingertip is not on the gas knob")
    # The tools that wait just below the screen must be wholly out of sight there: a touch on any
    # point it shows would pick the tool up before its step.
    for name, wait in (("cm_fry_pan.png", (420, -273)), ("cm_butter_dish.png", (420, -273)),
                       ("cm_gram_flour.png", (389.5, -243)), ("cm_blender.png", (397, -271))):
        top = box(name, wait)[3]
        check(top < SCREEN[1], "%s shows %.0f units over the bottom edge while it waits" % (name, top - SCREEN[1]))
    # pan: slides to (420, 227), dropped in Rect(320, 525, 150, 200)
    pan_start = (420, 227)
    pan_rect = rect(320, 525, 150, 200)
    pan_b = box("cm_fry_pan.png", pan_start)
    on_screen(pan_b, "pan")
    check(not inside(pan_start, pan_rect), "the pan starts inside its drop target")
    check(inside(centre(pan_rect), SCREEN), "the pan's target is off the screen")
    tap_target(pan_b, [knob], "pan (knob tested first but its tag is 20 by then)", 0.3)
    placed_pan = box("cm_fry_pan.png", (479, 711))
    check(inside((479, 711), SCREEN), "placed pan off screen")
    # butter
    dish_b = box("cm_butter_dish.png", (420, 227))
    check(not inside((420, 227), rect(310, 590, 150, 200)), "the butter starts inside its drop target")
    tap_target(dish_b, [], "butter dish")
    check(not inside((420, 227), placed_pan), "the placed pan covers the butter dish")
    check(inside((383.5, 706), placed_pan), "the butter lands outside the pan")
    melt = box("cm_butter_melt.png", (385.51, 691.24))
    check(inside(centre(melt), placed_pan), "the melted butter is not in the pan")
    # spoon: at (518, 762); stirring Rect(373, 740, 197, 55)
    spoon_b = box("cm_spoon.png", (518, 762))
    tap_target(spoon_b, [box("cm_butter_dish.png", (420, -273))], "spoon")
    stir = rect(373, 740, 197, 55)
    sp = box("cm_spoon.png", centre(stir))
    check(overlap(sp, placed_pan), "a spoon held in the stirring area does not reach the pan")
    check(box("cm_spoon.png", (918, 1162))[0] > 768 - 0.35 * size("cm_spoon.png")[0] or box("cm_spoon.png", (918, 1162))[1] > SCREEN[3] - 0.4 * size("cm_spoon.png")[1],
          "the spoon waiting beyond the corner shows too much")
    # eggs after the shift; tested 1st, 2nd, 3rd
    eggs = [("cm_egg_1.png", (1134.5 - 768, 208)), ("cm_egg_2.png", (1195.5 - 768, 228.5)), ("cm_egg_3.png", (1145 - 768, 254))]
    boxes = []
    for i, (n, p) in enumerate(eggs):
        b = box(n, p)
        on_screen(b, n)
        tap_target(b, boxes, "%s (eggs tested before it: %d)" % (n, i), 0.35)
        boxes.append(b)
    egg_rect = rect(432, 526, 400, 400)
    for n, p in eggs:
        check(not inside(p, egg_rect), "%s starts inside the egg drop target" % n)
    check(inside((583, 699), egg_rect), "the egg cracks outside its drop target")
    bowl = box("cm_bowl.png", (379, 626.5))
    check(inside((374, 655), bowl), "the falling yolk does not land in the bowl")
    for p in ((316.71, 618.25), (430.71, 604.25), (394.71, 624.25)):
        check(alpha_at("cm_bowl.png", (379, 626.5), p) > 0, "a yolk at %s is not over the bowl" % (p,))
    # flour
    bag = box("cm_gram_flour.png", (389.5, 257))
    tap_target(bag, [], "flour bag")
    check(not inside((389.5, 257), rect(532, 526, 200, 300)), "the flour bag starts inside its drop target")
    check(inside((481, 702), box("cm_gram_flour_move.png", (585, 769.5))), "the flour dust does not start at the tilted bag")
    check(inside((481, 702 - 80), bowl), "the flour does not fall into the bowl")
    # blender: hangs below the finger; the mixing Rect(309, 906, 170, 78)
    bl = box("cm_blender.png", (397, 229))
    tap_target(bl, [box("cm_gram_flour.png", (389.5, -243))], "blender")
    mix_r = rect(309, 906, 170, 78)
    hang = box("cm_blender_move.png", centre(mix_r), anchor=(0.5, 1.0))
    check(bowl[1] + 20 <= hang[1] <= bowl[3] - 40, "a blender held in the mixing area does not reach into the bowl (tip at %.0f)" % hang[1])
    # pouring: the bowl (scale 0.7) at rest must not already meet the hidden pour bowl, and can be dragged onto it
    rest = box("cm_bowl.png", (384.01, 255.15), (0.7, 0.7))
    pour = box("cm_bowl_move.png", (565, 828.5))
    check(not overlap(rest, pour), "the bowl at rest already meets the pour area")
    tap_target(rest, [box("cm_gram_flour.png", (389.5, -243))], "bowl (ready to pour)")
    check(inside(centre(pour), SCREEN), "the pour area is off the screen")
    stream = box("cm_cake_paste_move.png", (473, 683.5))
    for mould, mp in (("cm_mould_princess.png", (1152.5 - 768, 609)), ("cm_mould_chocobrownie-.png", (1155 - 768, 579)),
                      ("cm_mould_photo.png", (1156 - 768, 571.5))):
        mb = box(mould, mp)
        on_screen(mb, mould)
        check(mb[0] <= 473 <= mb[2] and mb[1] <= stream[1] <= mb[3], "the batter stream misses %s" % mould)
        check(not overlap(mb, rest), "%s meets the resting bowl" % mould)
    nxt = box("btn_next.png", (696, 953 + I5))
    on_screen(nxt, "kitchen next button")


# ------------------------------------------------------------------ oven

def oven():
    closed = box("cm_oven_closed.png", (382.5, 369.5))
    opened = box("cm_oven_open.png", (383, 168.5))
    dial = box("cm_oven_btn.png", (642, 617))
    ovenb = box("cm_owen.png", (383.5, 478))
    nxt = box("btn_next.png", (696, 953 + I5))
    check(inside((364, 377), closed), "the first hint is not on the closed door")
    check(inside((396, 145), opened), "the second hint is not on the open door")
    for b, w in ((closed, "closed door"), (opened, "open door"), (dial, "timer dial"), (ovenb, "oven")):
        on_screen(b, w)
    tap_target(closed, [nxt], "closed oven door")
    tap_target(opened, [nxt], "open oven door")
    tap_target(dial, [nxt], "timer dial")
    check(not overlap(dial, opened) and not overlap(dial, closed), "the dial meets a door")
    check(inside((662, 590), dial), "the dial hint's fingertip is not on the dial")
    bar = box("cm_oven_bar.png", (406.6, 614.97))
    check(bar[0] >= ovenb[0] and bar[2] <= ovenb[2] and not overlap(bar, dial), "the timer bar does not sit in the oven's panel")
    tw, th = size("cm_owen_tray.png")
    tray = box("cm_owen_tray.png", (379, 331.5))
    check(tray[0] >= closed[0] and tray[2] <= closed[2] and tray[1] >= closed[1] and tray[3] <= closed[3], "the closed door does not hide the tray")
    ox, oy = 379 - tw / 2.0, 331.5 - th / 2.0
    for mould, mp, baked, bp in (("cm_mould_princess.png", (261.5, 122), "cm_baked_princess.png", (261.5, 122)),
                                 ("cm_mould_chocobrownie-.png", (264, 93), "cm_baked_chocobrownie.png", (261.5, 93)),
                                 ("cm_mould_photo.png", (265, 84.5), "cm_baked_photo.png", (261.5, 84.5))):
        for n, p in ((mould, mp), (baked, bp)):
            b = box(n, (ox + p[0], oy + p[1]))
            check(b[0] >= closed[0] and b[2] <= closed[2] and b[1] >= closed[1] and b[3] <= closed[3],
                  "the closed door does not hide %s on the tray" % n)
        # the mould stands on the tray
        mb = box(mould, (ox + mp[0], oy + mp[1]))
        check(tray[1] <= mb[1] <= tray[3], "%s does not stand on the tray" % mould)
        # flame point: top middle of the baked cake, on the screen
        top = (ox + bp[0], oy + bp[1] + size(baked)[1] / 2.0)
        check(inside(top, SCREEN) and inside(top, closed), "the flame of %s rises off the cake" % baked)
    check(box("cm_owen_tray.png", (1147, 331.5), (1.2, 1.2))[0] > 768, "the tray waiting at the right shows on the screen")


# ------------------------------------------------------------------ decorating table

CREAM = {n: tuple(c["creamTable"]["creamAt"]) for n, c in CAKES.items()}
PATTERN = {n: tuple(c["creamTable"]["patternAt"]) for n, c in CAKES.items()}
SHAPE = {n: tuple(c["creamTable"]["shapeAt"]) for n, c in CAKES.items()}
SPAWN = {n: ((c["creamTable"]["decorLanding"]["minX"], c["creamTable"]["decorLanding"]["maxX"]),
             (c["creamTable"]["decorLanding"]["minY"], c["creamTable"]["decorLanding"]["maxY"])) for n, c in CAKES.items()}
PATTERNS = {n: c["creamTable"]["patternCount"] for n, c in CAKES.items()}


def in_region(c, x, y):
    """Whether a finger at (x, y) still drags a decorative on cake c: inside one of its bands, the
    edges open but a top edge said to be included."""
    for b in CAKES[c]["creamTable"]["dragRegion"]:
        top_ok = y <= b["top"] if b.get("topIncluded") else y < b["top"]
        if b["left"] < x < b["right"] and b["bottom"] < y and top_ok:
            return True
    return False


def decorating():
    full_screen("cd_bg.png")
    panel_h = size("BottomPanelCakeDecor.png")[1]
    for c in CAKES:
        t = CAKES[c]["creamTable"]
        cream = t["cream"] % 1
        # layers line up: the bare cake under the cream, patterns and the photo on it
        check(coverage(t["shape"], SHAPE[c], cream, CREAM[c]) > 0.97, "cake %d: the cream does not cover the bare cake" % c)
        for n in range(1, PATTERNS[c] + 1):
            f = coverage(t["pattern"] % n, PATTERN[c], cream, CREAM[c])
            check(f > 0.9, "cake %d pattern %d: only %.0f%% lies on the cream" % (c, n, 100 * f))
        for n in range(2, 11):
            check(size(t["cream"] % n) == size(cream), "cake %d: cream %d differs in size (the reveal would jump)" % (c, n))
        mask = t["outline"]
        mpos = (CREAM[c][0] - 5, CREAM[c][1])
        # spawn points of the decoratives lie on the cake and inside the clipping mask
        (x0, x1), (y0, y1) = SPAWN[c]
        for x in np.linspace(x0, x1, 7):
            for y in np.linspace(y0, y1, 7):
                check(alpha_at(mask, mpos, (x, y), (1.0, 1.2)) > 128, "cake %d: a decorative dropped at (%.0f, %.0f) is clipped away" % (c, x, y))
                check(alpha_at(cream, CREAM[c], (x, y)) > 128, "cake %d: a decorative dropped at (%.0f, %.0f) is off the cake" % (c, x, y))
        # where a dragged decorative can go (touch + 60 upwards) is mostly inside the mask
        pts = [(x, y + 60) for x in np.arange(200, 570, 6) for y in np.arange(490, 800, 6) if in_region(c, x, y)]
        ok = sum(1 for p in pts if alpha_at(mask, mpos, p, (1.0, 1.2)) > 128)
        check(ok >= 0.85 * len(pts), "cake %d: only %.0f%% of the drag region is inside the cake outline" % (c, 100.0 * ok / len(pts)))
        # every decorative fits its drag region
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        for n in range(1, 36):
            name = "cake_decorative_%d.png" % n if n not in (10, 12) else "cake_decorative_%d_1.png" % n
            w, h = size(name)
            check(w < (max(xs) - min(xs)) * 0.5 and h < (max(ys) - min(ys)), "decorative %d is too big for cake %d" % (n, c))
        # the sticker table's picture keeps the whole cake: cream, pattern, doll, photo and tag inside white_bgDummy.png
        for n, p in ((cream, CREAM[c]), (t["pattern"] % 1, PATTERN[c])):
            f = coverage(n, p, "white_bgDummy.png", (384, 659))
            check(f > 0.99, "the sticker picture clips %s (%.1f%% kept)" % (n, 100 * f))
        tag_pt = tuple(CAKES[c]["stickerTable"]["tagAt"])
        f = coverage("birthday_tag_1.png", tag_pt, "white_bgDummy.png", (384, 659))
        check(f > 0.97, "cake %d: the birthday tag at its point is clipped in the picture (%.0f%% kept)" % (c, 100 * f))
        tag_b = box("birthday_tag_1.png", tag_pt)
        check(not overlap(tag_b, box("btn_rotate_left.png", (720, 805))) and not overlap(tag_b, box("btn_rotate_right.png", (720, 705))),
              "cake %d: the tag at its point lies under a rotate button" % c)
    for c in CAKES:
        offers = CAKES[c]["stickerTable"]
        cream, cream_at = CAKES[c]["creamTable"]["cream"] % 1, CREAM[c]
        dolls, photos = offers.get("dolls") or {}, offers.get("photos") or {}
        for n in range(1, 11):
            if dolls.get("picture"):
                doll, at = dolls["picture"] % n, tuple(dolls["at"])
                check(coverage(doll, at, "white_bgDummy.png", (384, 659)) > 0.99, "cake %d: doll %d is clipped in the picture" % (c, n))
                # the doll stands in the skirt: the lowest point of her art lies on the cream
                a = np.asarray(img(doll))[..., 3]
                rows = np.nonzero(a.max(axis=1) > 128)[0]
                low = rows.max()
                cols = np.nonzero(a[low] > 128)[0]
                w, h = size(doll)
                foot = (at[0] - w / 2.0 + (cols.min() + cols.max()) / 2.0, at[1] + h / 2.0 - low - 0.5)
                check(alpha_at(cream, cream_at, foot) > 128, "cake %d: doll %d: the skirt does not reach the doll's waist" % (c, n))
            if photos.get("picture"):
                check(coverage(photos["picture"] % n, tuple(photos["at"]), cream, cream_at) > 0.98,
                      "cake %d: photo %d does not lie on the cake" % (c, n))
    # category buttons
    for c in CAKES:
        cats = [box("btn_cream.png", (151.52, 135.95)), box(CAKES[c]["creamTable"]["patternButton"], tuple(CAKES[c]["creamTable"]["patternButtonAt"])),
                box("btn_decoratives.png", (616.07, 157.2))]
        for i, b in enumerate(cats):
            on_screen(b, "category button %d" % i)
            for b2 in cats[i + 1:]:
                check(not overlap(b, b2), "decorating category buttons overlap (cake %d)" % c)
    sticker = {1: [box("btn_doll.png", (242.42, 218)), box("btn_birthday_tag.png", (522.31, 136.54))],
               2: [box("btn_birthday_tag.png", (395.31, 136.54))],
               3: [box("btn_photo_capture1.png", (242.42, 197.5)), box("btn_birthday_tag.png", (522.31, 136.54))]}
    for c, bs in sticker.items():
        for b in bs:
            on_screen(b, "sticker category button")
        if len(bs) == 2:
            check(not overlap(bs[0], bs[1]), "sticker category buttons overlap (cake %d)" % c)
    rl, rr = box("btn_rotate_left.png", (720, 805)), box("btn_rotate_right.png", (720, 705))
    check(not overlap(rl, rr), "the rotate buttons overlap")
    check(not overlap(rl, box("btn_next.png", (720, 966.931 + I5))), "the rotate button meets the next button")
    # the open strip: thumbnails fit their spacing and the strip's height, the close button stays free
    for scene, close_y, extra in (("decorating", 281.5, 0), ("sticker", 291.5, 50)):
        strip = box("BottomPanelCakeDecor.png", (384 - 20, 142 + 10), (3.2 * 256 / 768.0, (panel_h + extra) / float(panel_h)))
        close = box("btn_close.png", (727, close_y), (0.9, 0.9))
        check(not overlap(strip, close), "%s: the open strip covers the close button" % scene)
        on_screen(close, "%s close button" % scene)
        thumbs = ["thumb_cream_1.png", "thumb_s_1_p_1.png", "thumb_s_2_p_1.png", "thumb_cake_decorative_1.png"] if scene == "decorating" else \
            ["thumb_s_3_d_1.png", "thumb_s_1_d_1.png", "thumb_birthday_tag_1.png"]
        for t in thumbs:
            w, h = size(t)
            spacing = 170 if t.startswith("thumb_cream") else 210
            check(w < spacing - 10, "%s (%d wide) is wider than its %d spacing" % (t, w, spacing))
            check(h + 10 <= panel_h + extra, "%s (%d high) does not fit the %d-high strip" % (t, h, panel_h + extra))
    hint = box("game_hint_decorative.png", (661, 724))
    on_screen(hint, "decoratives hint")
    check(not overlap(hint, box("btn_next.png", (720, 966.931 + I5))), "the decoratives hint covers the next button")


def popups():
    board = box("bg_saved.png", (384.5, 523))
    check(inside((379.5, 431.5), board) and box("btn_close.png", (379.5, 431.5))[1] >= board[1], "the saved popup's close button is off its board")
    full_screen("overlay.png")
    full_screen("white_bg.png")
    ready = box("bg_ready_to_serve.png", (391.5, 514))
    for x in (567.5, 378.5, 188.5):
        b = box("btn_home.png", (x, 335.5))
        check(b[0] >= ready[0] and b[2] <= ready[2] and b[1] >= ready[1] - 20, "a cake-ready button at x %.0f is off the board" % x)
    for x in (567.5, 378.5):
        check(not overlap(box("btn_home.png", (x, 335.5)), box("btn_home.png", (x - 190, 335.5))), "cake-ready buttons overlap")
    full_screen("splash_screen_android.png")


def main():
    for f in (toolbar, main_menu, cake_selection, kitchen, oven, decorating, popups):
        try:
            f()
        except (OSError, ValueError) as e:
            problems.append("%s: an image cannot be read: %s" % (f.__name__, e))
    for p in problems:
        print("FAIL:", p)
    print("%d geometric checks, %d problems" % (checks, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

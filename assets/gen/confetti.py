"""The confetti burst of the cake-ready screen: a skeleton in the common JSON skeleton format
(bones, slots, a default skin of region attachments, one animation "bum" with bone rotate /
translate / scale and slot color / attachment timelines, curves "stepped" or [cx1, cy1, cx2, cy2]),
its text atlas (libGDX style) and the atlas page "confeti.png"."""
import json
import math

from PIL import Image

from .canvas import Rng, hexc, p_ellipse, p_rrect, p_star, p_heart, p_poly, shape, sprite

COLOURS = ["#ff5c8a", "#ffd23f", "#5cc8ff", "#6fd86f", "#b98aff", "#ffa24c", "#ff7fd0", "#4fd1c5"]
SHAPES = ["strip", "square", "circle", "star", "heart", "curl"]
PIECES = 64
DURATION = 2.8


def piece_image(shape_name, col):
    c = hexc(col)

    def d(ctx, w, h):
        if shape_name == "strip":
            shape(ctx, lambda k: p_rrect(k, 2, 2, w - 4, h - 4, 3), c, lw=2, shade=0.15, hl=0.4)
        elif shape_name == "square":
            shape(ctx, lambda k: p_rrect(k, 2, 2, w - 4, h - 4, 4), c, lw=2, shade=0.15, hl=0.4)
        elif shape_name == "circle":
            shape(ctx, lambda k: p_ellipse(k, w / 2, h / 2, w / 2 - 2, h / 2 - 2), c, lw=2, shade=0.15, hl=0.5)
        elif shape_name == "star":
            shape(ctx, lambda k: p_star(k, w / 2, h / 2, w / 2 - 2, w / 4 - 1, 5), c, lw=2, shade=0.15, hl=0.4)
        elif shape_name == "heart":
            shape(ctx, lambda k: p_heart(k, w / 2, h / 2, w / 2.6), c, lw=2, shade=0.15, hl=0.4)
        else:
            shape(ctx, lambda k: p_poly(k, [(2, h * 0.5), (w * 0.25, 2), (w * 0.5, h * 0.5), (w * 0.75, h - 2), (w - 2, h * 0.5),
                                            (w * 0.75, h * 0.75), (w * 0.5, h - 6), (w * 0.25, h * 0.25)]), c, lw=2, shade=0.1, hl=0.2)
    size = {"strip": (30, 64), "square": (46, 36), "circle": (42, 32), "star": (58, 44), "heart": (54, 40), "curl": (76, 30)}[shape_name]
    return sprite(size[0], size[1], d)


def build(put):
    # regions: every shape in every colour would be 48 images; use 16 combinations
    regions = []
    for i in range(16):
        sh = SHAPES[i % len(SHAPES)]
        col = COLOURS[(i * 3) % len(COLOURS)]
        regions.append(("piece_%02d" % (i + 1), piece_image(sh, col)))
    # shelf-pack them onto one page
    page_w = 512
    x = y = 2
    row_h = 0
    placed = []
    for name, im in regions:
        if x + im.width + 2 > page_w:
            x = 2
            y += row_h + 2
            row_h = 0
        placed.append((name, im, x, y))
        x += im.width + 2
        row_h = max(row_h, im.height)
    page_h = 1
    while page_h < y + row_h + 2:
        page_h *= 2
    page = Image.new("RGBA", (page_w, page_h))
    for name, im, px, py in placed:
        page.alpha_composite(im, (px, py))
    put("confeti.png", page)

    atlas = ["confeti.png", "size: %d,%d" % (page_w, page_h), "format: RGBA8888", "filter: Linear,Linear", "repeat: none"]
    for name, im, px, py in placed:
        atlas += [name, "  rotate: false", "  xy: %d, %d" % (px, py), "  size: %d, %d" % im.size, "  orig: %d, %d" % im.size,
                  "  offset: 0, 0", "  index: -1"]
    put("confeti.atlas", ("\n".join(atlas) + "\n").encode())

    # skeleton: a root bone at the top centre of the screen; each piece has its own bone
    r = Rng(2024)
    bones = [{"name": "root"}]
    slots = []
    skin = {}
    anim_bones = {}
    anim_slots = {}
    sizes = {name: im.size for name, im, _, _ in placed}
    for i in range(PIECES):
        bn = "c%02d" % (i + 1)
        reg = "piece_%02d" % (i % 16 + 1)
        bones.append({"name": bn, "parent": "root", "x": 0, "y": -40})
        slots.append({"name": bn, "bone": bn})
        w, h = sizes[reg]
        skin[bn] = {reg: {"x": 0, "y": 0, "width": w, "height": h}}
        # burst out of the top centre, then flutter down over the screen
        ang = r.uniform(-math.pi * 0.95, -math.pi * 0.05)
        burst = r.uniform(250, 900)
        bx, by = math.cos(ang) * burst * 1.1, -abs(math.sin(ang)) * burst * 0.5 - 60
        fall = r.uniform(1700, 2600)
        drift = r.uniform(-260, 260)
        t_burst = round(r.uniform(0.28, 0.42), 3)
        t_end = round(DURATION - r.uniform(0.0, 0.5), 3)
        sway = r.uniform(60, 160) * (1 if i % 2 else -1)
        trans = [{"time": 0, "x": 0, "y": 0, "curve": [0.1, 0.8, 0.3, 1.0]},
                 {"time": t_burst, "x": round(bx, 1), "y": round(by, 1), "curve": [0.4, 0.0, 0.7, 1.0]},
                 {"time": round((t_burst + t_end) / 2, 3), "x": round(bx + drift + sway, 1), "y": round(by - fall * 0.45, 1)},
                 {"time": t_end, "x": round(bx + drift * 2, 1), "y": round(by - fall, 1)}]
        spins = r.uniform(1.5, 4.0) * (1 if r.next() > 0.5 else -1)
        rot = [{"time": 0, "angle": round(r.uniform(0, 360), 1)},
               {"time": round(t_end / 2, 3), "angle": round(180 * spins, 1)},
               {"time": t_end, "angle": round(360 * spins, 1)}]
        flip = r.uniform(0.15, 0.3)
        scale = [{"time": 0, "x": 0.3, "y": 0.3, "curve": [0.2, 0.9, 0.4, 1.0]}, {"time": t_burst, "x": 1.3, "y": 1.3}]
        t = t_burst
        k = 0
        while t + flip < t_end:
            t += flip
            scale.append({"time": round(t, 3), "x": 1.3 if k % 2 else 0.25, "y": 1.3})
            k += 1
        anim_bones[bn] = {"translate": trans, "rotate": rot, "scale": scale}
        anim_slots[bn] = {
            "attachment": [{"time": 0, "name": reg}, {"time": DURATION, "name": None}],
            "color": [{"time": 0, "color": "ffffffff", "curve": "stepped"}, {"time": round(t_end - 0.45, 3), "color": "ffffffff"},
                      {"time": t_end, "color": "ffffff00"}],
        }
    skel = {
        "skeleton": {"hash": "tovanelle-confeti-1", "spine": "3.7.94", "width": 1536, "height": 2800, "images": ""},
        "bones": bones,
        "slots": slots,
        "skins": {"default": skin},
        "animations": {"bum": {"bones": anim_bones, "slots": anim_slots}},
    }
    put("confeti.json", (json.dumps(skel, indent=1, sort_keys=False) + "\n").encode())

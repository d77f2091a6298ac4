#!/usr/bin/python3
"""Renders every image of Resources/ onto labelled review sheets in docs/contact-sheets/.

    assets/contact_sheets.py

Images are shown the way the game shows them (at three quarters of their height, as the scenes'
root layers are drawn); the scene sheets put the sprites at their layout points on a 768 x 1024
screen, so an artist can check that layers line up.
"""
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import catalogue  # noqa: E402  (the cakes)

CAKES = {c["number"]: c for c in catalogue.load()}
RES = os.path.join(ROOT, "Resources")
OUT = os.path.join(ROOT, "docs", "contact-sheets")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def load(name):
    return Image.open(os.path.join(RES, name)).convert("RGBA")


def squash(im):
    return im.resize((im.width, max(1, int(round(im.height * 0.75)))), Image.LANCZOS)


def checker(w, h):
    bg = Image.new("RGBA", (w, h), (236, 236, 242, 255))
    d = ImageDraw.Draw(bg)
    for y in range(0, h, 16):
        for x in range(0, w, 16):
            if (x // 16 + y // 16) % 2:
                d.rectangle([x, y, x + 15, y + 15], fill=(250, 250, 252, 255))
    return bg


def sheet(title, names, path, cell=(190, 190), cols=8):
    font = ImageFont.truetype(FONT, 12)
    tfont = ImageFont.truetype(FONT, 22)
    rows = (len(names) + cols - 1) // cols
    W, H = cols * cell[0], rows * (cell[1] + 30) + 50
    img = Image.new("RGBA", (W, H), (255, 255, 255, 255))
    img.alpha_composite(checker(W, H - 50), (0, 50))
    d = ImageDraw.Draw(img)
    d.text((10, 12), title, fill=(60, 30, 50, 255), font=tfont)
    for i, n in enumerate(names):
        im = load(n)
        size = "%dx%d" % im.size
        im = squash(im)
        s = min(1.0, (cell[0] - 10) / im.width, (cell[1] - 10) / im.height)
        im = im.resize((max(1, int(im.width * s)), max(1, int(im.height * s))), Image.LANCZOS)
        x0, y0 = (i % cols) * cell[0], 50 + (i // cols) * (cell[1] + 30)
        img.alpha_composite(im, (x0 + (cell[0] - im.width) // 2, y0 + (cell[1] - im.height) // 2))
        d.text((x0 + 4, y0 + cell[1] + 2), n[:30], fill=(40, 20, 40, 255), font=font)
        d.text((x0 + 4, y0 + cell[1] + 15), size, fill=(120, 90, 120, 255), font=font)
    img.convert("RGB").save(path, optimize=True)


def place(canvas, name, x, y, anchor=(0.5, 0.5), scale=(1.0, 1.0), alpha=1.0, rot=0):
    """Draw sprite `name` with its anchor at layer point (x, y) on a 768 x 1024 screen."""
    im = load(name)
    if rot:
        im = im.rotate(-rot, expand=True, resample=Image.BICUBIC)
    w, h = im.width * scale[0], im.height * scale[1]
    im = im.resize((max(1, int(round(w))), max(1, int(round(h * 0.75)))), Image.LANCZOS)
    if alpha < 1:
        a = im.split()[3].point(lambda v: int(v * alpha))
        im.putalpha(a)
    sx = x - anchor[0] * w
    sy = 1024 - (128 + 0.75 * (y + (1 - anchor[1]) * h))
    canvas.alpha_composite(im, (int(round(sx)), int(round(sy)))) if sx >= -im.width and sy >= -im.height else None
    return canvas


def paste_clip(canvas, im, x, y):
    cx0, cy0 = max(0, -x), max(0, -y)
    if cx0 >= im.width or cy0 >= im.height or x >= canvas.width or y >= canvas.height:
        return
    im = im.crop((cx0, cy0, min(im.width, canvas.width - max(0, x) + cx0), min(im.height, canvas.height - max(0, y) + cy0)))
    canvas.alpha_composite(im, (max(0, x), max(0, y)))


def placer(canvas):
    def p(name, x, y, anchor=(0.5, 0.5), scale=(1.0, 1.0), alpha=1.0, rot=0):
        im = load(name)
        if rot:
            im = im.rotate(-rot, expand=True, resample=Image.BICUBIC)
        w, h = im.width * scale[0], im.height * scale[1]
        im = im.resize((max(1, int(round(w))), max(1, int(round(h * 0.75)))), Image.LANCZOS)
        if alpha < 1:
            im.putalpha(im.split()[3].point(lambda v: int(v * alpha)))
        sx = x - anchor[0] * w
        sy = 1024 - (128 + 0.75 * (y + (1 - anchor[1]) * h))
        paste_clip(canvas, im, int(round(sx)), int(round(sy)))
    return p


def scenes():
    shots = []
    I5 = 168

    def screen():
        return Image.new("RGBA", (768, 1024), (0, 0, 0, 255))

    # main menu
    s = screen(); p = placer(s)
    p("bg_title_screen.png", 384, 512); p("title.png", 370.5, 809.5 + I5); p("btn_play.png", 174, 185)
    p("btn_more.png", 713.5, 969 + I5); p("btn_settings.png", 713.5, 49.5 - I5)
    shots.append(("main menu", s))
    # cake selection
    s = screen(); p = placer(s)
    p("cd_bg.png", 384, 512); p("princess_birthday_cake.png", 386, 683.5); p("btn_princess_bitrhday_cake.png", 386.5, 145)
    p("btn_next.png", 700, 417.5 + I5); p("btn_more.png", 713.5, 969 + I5); p("btn_settings.png", 52, 966.931 + I5)
    shots.append(("cake selection", s))
    for cake, spec in list(CAKES.items())[1:]:
        s = screen(); p = placer(s)
        p("cd_bg.png", 384, 512); p(spec["selection"]["image"], 386, spec["selection"]["y"])
        p(spec["selection"]["nameButton"], 386.5, 145)
        p("btn_next.png", 700, 417.5 + I5); p("btn_back.png", 68, 417.5 + I5)
        shots.append(("cake selection %d" % cake, s))
    # kitchen, start
    s = screen(); p = placer(s)
    p("cm_bg.png", 384, 512); p("cm_stove.png", 389.5, 589); p("cm_stove_btn.png", 385.5, 549.58, rot=90)
    p("cm_fry_pan.png", 420, 227); p("hand.png", 439, 499); p("btn_settings.png", 52, 966.931 + I5)
    shots.append(("kitchen: gas", s))
    s = screen(); p = placer(s)
    p("cm_bg.png", 384, 512); p("cm_stove.png", 389.5, 589); p("cm_stove_btn.png", 385.5, 549.58)
    p("cm_fry_pan.png", 479, 711); p("cm_butter_move.png", 383.5, 706, scale=(0.4, 0.4)); p("cm_butter_melt.png", 385.51, 691.24, scale=(0.7, 0.7))
    p("cm_spoon.png", 470, 767); p("cm_fry_pan_front.png", 479, 711)
    shots.append(("kitchen: stir", s))
    # eggs
    s = screen(); p = placer(s)
    p("cm_bg.png", 384, 512); p("cm_bowl.png", 379, 626.5); p("cm_butter_melt.png", 380.5, 601)
    for x, y in ((316.71, 618.25), (430.71, 604.25)):
        p("cm_egg_yolk.png", x, y)
    p("cm_bowl_front.png", 379, 626.5); p("cm_egg_dish.png", 385, 212)
    p("cm_egg_3.png", 377, 254); p("cm_egg_2.png", 427.5, 228.5)
    p("cm_egg_move_crack.png", 583, 699); p("cm_egg_yolk_drop.png", 373, 760); p("cm_break_egg.png", 372, 862)
    p("cm_mould_princess.png", 1152.5 - 768 + 768, 609)
    shots.append(("kitchen: eggs", s))
    s = screen(); p = placer(s)
    p("cm_bg.png", 384, 512); p("cm_bowl.png", 379, 626.5); p("cm_gram_flour_mix.png", 383.5, 617.5)
    p("cm_bowl_front.png", 379, 626.5); p("cm_gram_flour_move.png", 585, 769.5); p("cm_blender.png", 397, 229)
    shots.append(("kitchen: flour", s))
    s = screen(); p = placer(s)
    p("cm_bg.png", 384, 512); p("cm_bowl.png", 379, 626.5); p("cm_cake_paste_1.png", 379, 626.5, alpha=0.8)
    p("cm_blender_move.png", 394, 945, anchor=(0.5, 1.0)); p("cm_bowl_front.png", 379, 626.5)
    shots.append(("kitchen: mix", s))
    for c, trio, pos in ((1, ("cm_mould_princess.png", "cm_mould_princess_mould_paste.png", "cm_mould_princess_front.png"), (384.5, 609)),
                         (2, ("cm_mould_chocobrownie-.png", "cm_mould_chocobrownie_paste.png", "cm_mould_chocobrownie_front.png"), (387, 579)),
                         (3, ("cm_mould_photo.png", "cm_mould_photo_paste.png", "cm_mould_photo_front.png"), (388, 571.5))):
        s = screen(); p = placer(s)
        p("cm_bg.png", 384, 512); p(trio[0], *pos); p("cm_bowl_move.png", 565, 828.5); p("cm_cake_paste.png", 565, 828.5)
        p("cm_bowl_front_move.png", 565, 828.5); p("cm_cake_paste_move.png", 473, 683.5); p(trio[1], *pos, alpha=0.7)
        p(trio[2], *pos); p("cm_bowl.png", 384.01, 255.15, scale=(0.7, 0.7)); p("cm_bowl_front.png", 384.01, 255.15, scale=(0.7, 0.7))
        p("btn_next.png", 696, 953 + I5)
        shots.append(("kitchen: pour %d" % c, s))
    # oven
    for c, trio, baked, mpos, bpos in (
            (1, ("cm_mould_princess.png", "cm_mould_princess_front.png"), "cm_baked_princess.png", (261.5, 122), (261.5, 122)),
            (2, ("cm_mould_chocobrownie-.png", "cm_mould_chocobrownie_front.png"), "cm_baked_chocobrownie.png", (264, 93), (261.5, 93)),
            (3, ("cm_mould_photo.png", "cm_mould_photo_front.png"), "cm_baked_photo.png", (265, 84.5), (261.5, 84.5))):
        s = screen(); p = placer(s)
        tray = load("cm_owen_tray.png")
        ox, oy = 379 - tray.width / 2, 331.5 - tray.height / 2
        p("cm_bg.png", 384, 512); p("cm_owen.png", 383.5, 478); p("cm_oven_btn.png", 642, 617)
        p("cm_oven_bar.png", 406.6, 614.97, scale=(0.6, 1))
        p("cm_owen_tray.png", 379, 331.5); p(trio[0], ox + mpos[0], oy + mpos[1]); p(baked, ox + bpos[0], oy + bpos[1])
        p(trio[1], ox + mpos[0], oy + mpos[1]); p("cm_oven_open.png", 383, 168.5); p("btn_next.png", 696, 953 + I5)
        shots.append(("oven %d baked" % c, s))
    s = screen(); p = placer(s)
    p("cm_bg.png", 384, 512); p("cm_owen.png", 383.5, 478); p("cm_oven_btn.png", 642, 617, rot=92); p("cm_oven_bar.png", 406.6, 614.97)
    tray = load("cm_owen_tray.png")
    ox, oy = 379 - tray.width / 2, 331.5 - tray.height / 2
    p("cm_owen_tray.png", 379, 331.5); p("cm_mould_princess.png", ox + 261.5, oy + 122)
    p("cm_mould_princess_mould_paste.png", ox + 261.5, oy + 122); p("cm_mould_princess_front.png", ox + 261.5, oy + 122)
    p("cm_oven_closed.png", 382.5, 369.5); p("hand.png", 704, 575)
    shots.append(("oven closed", s))
    # decorating and sticker tables
    for c, spec in CAKES.items():
        t, st = spec["creamTable"], spec["stickerTable"]
        s = screen(); p = placer(s)
        p("cd_bg.png", 384, 512); p("cd_table_1.png", 376, 508)
        p(t["cream"] % (1 + c), *t["creamAt"])
        if st.get("photos", {}).get("picture"):
            p(st["photos"]["picture"] % 2, *st["photos"]["at"])
        p(t["pattern"] % 3, *t["patternAt"])
        d = t["decorLanding"]
        rng = ((d["minX"], d["maxX"]), (d["minY"], d["maxY"]))
        for i, n in enumerate((1, 13, 21, 27)):
            x = rng[0][0] + (rng[0][1] - rng[0][0]) * (i + 0.5) / 4
            y = rng[1][0] + (rng[1][1] - rng[1][0]) * ((i * 7) % 4) / 3
            p("cake_decorative_%d.png" % n, x, y)
        if st.get("dolls", {}).get("picture"):
            p(st["dolls"]["picture"] % 3, *st["dolls"]["at"])
        p("birthday_tag_%d.png" % c, *st["tagAt"])
        p("btn_cream.png", 151.52, 135.95); p(t["patternButton"], *t["patternButtonAt"]); p("btn_decoratives.png", 616.07, 157.2)
        p("btn_rotate_left.png", 720, 805); p("btn_rotate_right.png", 720, 705); p("btn_next.png", 720, 966.931 + I5)
        p("btn_settings.png", 52, 966.931 + I5); p("game_hint_decorative.png", 661, 724)
        shots.append(("decorating %d" % c, s))
    # cake ready
    s = screen(); p = placer(s)
    p("cd_bg.png", 384, 512); p("cd_table_1.png", 376, 508); p("s_1_c_1.png", 383.5, 697); p("s_1_p_1.png", 384.5, 768.5)
    p("s_1_d_1.png", 379.5, 770.5); p("overlay.png", 384, 512); p("bg_ready_to_serve.png", 391.5, 514)
    p("s_1_c_1.png", 397.5 + 0.45 * (383.5 - 384), 375.5 + 0.45 * (697 - 512), scale=(0.45, 0.45))
    p("s_1_p_1.png", 397.5 + 0.45 * (384.5 - 384), 375.5 + 0.45 * (768.5 - 512), scale=(0.45, 0.45))
    p("s_1_d_1.png", 397.5 + 0.45 * (379.5 - 384), 375.5 + 0.45 * (770.5 - 512), scale=(0.45, 0.45))
    p("btn_home.png", 567.5, 335.5); p("btn_share.png", 378.5, 335.5); p("btn_save.png", 188.5, 335.5)
    shots.append(("cake ready", s))
    return shots


def _key(keys, t, fields):
    """Linear interpolation of a timeline (curves are drawn as straight lines here)."""
    if t <= keys[0]["time"]:
        return [keys[0].get(f, 0) for f in fields]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            u = (t - a["time"]) / max(1e-6, b["time"] - a["time"])
            if a.get("curve") == "stepped":
                u = 0
            return [a.get(f, 0) + (b.get(f, 0) - a.get(f, 0)) * u for f in fields]
    return [keys[-1].get(f, 0) for f in fields]


def confetti_frames():
    """The confetti burst at a few moments, as the cake-ready screen places it (top centre, scale 0.5)."""
    import json
    sk = json.load(open(os.path.join(RES, "confeti.json")))
    page = load("confeti.png")
    regions = {}
    cur = None
    for l in open(os.path.join(RES, "confeti.atlas")).read().splitlines()[5:]:
        if l and not l.startswith(" "):
            cur = l.strip()
            regions[cur] = {}
        elif ":" in l:
            k, v = l.strip().split(":", 1)
            regions[cur][k] = [int(x) for x in v.split(",")] if k in ("xy", "size") else v.strip()
    anim = sk["animations"]["bum"]
    times = [0.15, 0.4, 0.9, 1.5, 2.1, 2.6]
    font = ImageFont.truetype(FONT, 20)
    img = Image.new("RGB", (len(times) * 262, 390), (255, 255, 255))
    d = ImageDraw.Draw(img)
    for i, t in enumerate(times):
        s = Image.open(os.path.join(RES, "cd_bg.png")).convert("RGBA")
        s = squash(s).crop((0, 171 * 3 // 4 - 0, 768, 1024 + 0))
        s = s.resize((768, 1024))
        for slot in sk["slots"]:
            bn = slot["bone"]
            st = anim["slots"].get(slot["name"], {})
            att = None
            for k in st.get("attachment", []):
                if k["time"] <= t:
                    att = k["name"]
            if not att:
                continue
            alpha = int(_key(st["color"], t, ["a"])[0]) if False else 255
            col = st.get("color")
            if col:
                prev = [k for k in col if k["time"] <= t]
                nxt = [k for k in col if k["time"] > t]
                a0 = int(prev[-1]["color"][6:8], 16) if prev else 255
                a1 = int(nxt[0]["color"][6:8], 16) if nxt else a0
                if prev and nxt and prev[-1].get("curve") != "stepped":
                    u = (t - prev[-1]["time"]) / (nxt[0]["time"] - prev[-1]["time"])
                    alpha = int(a0 + (a1 - a0) * u)
                else:
                    alpha = a0
            bt = anim["bones"][bn]
            x, y = _key(bt["translate"], t, ["x", "y"])
            ang = _key(bt["rotate"], t, ["angle"])[0]
            sx, sy = _key(bt["scale"], t, ["x", "y"])
            r = regions[att]
            piece = page.crop((r["xy"][0], r["xy"][1], r["xy"][0] + r["size"][0], r["xy"][1] + r["size"][1]))
            w = max(1, int(piece.width * abs(sx) * 0.5))
            h = max(1, int(piece.height * abs(sy) * 0.5 * 0.75))
            piece = piece.resize((w, h)).rotate(ang, expand=True)
            piece.putalpha(piece.split()[3].point(lambda v: v * alpha // 255))
            X = 384 + 0.5 * x
            Y = 1024 - (128 + 0.75 * (1024 + 168 + 0.5 * (y - 40)))
            paste_clip(s, piece, int(X - piece.width / 2), int(Y - piece.height / 2))
        img.paste(s.convert("RGB").resize((256, 341)), (i * 262 + 3, 44))
        d.text((i * 262 + 8, 12), "bum at %.2f s" % t, fill=(60, 30, 50), font=font)
    img.save(os.path.join(OUT, "confetti-frames.png"), optimize=True)


def size_table():
    """Rewrites the table of every file with its pixel size at the end of docs/assets.md."""
    path = os.path.join(ROOT, "docs", "assets.md")
    marker = "<!-- size table: written by assets/contact_sheets.py -->"
    text = open(path).read().split(marker)[0] + marker + "\n\n"
    rows = ["| File | Pixels (w x h) | Kind |", "|---|---|---|"]
    for n in sorted(os.listdir(RES), key=str.lower):
        if n.startswith("."):
            continue
        p = os.path.join(RES, n)
        if n.endswith(".png"):
            with Image.open(p) as im:
                rows.append("| %s | %d x %d | image |" % (n, im.width, im.height))
        else:
            kind = {"mp3": "sound", "plist": "particles", "json": "skeleton", "atlas": "atlas"}.get(n.rsplit(".", 1)[-1], "data")
            rows.append("| %s | | %s |" % (n, kind))
    with open(path + ".tmp", "w") as f:
        f.write(text + "\n".join(rows) + "\n")
    os.replace(path + ".tmp", path)


def before_after(rev):
    """docs/contact-sheets/before-after.png: every scene of the scenes sheets as they were at git
    revision rev (left) and as they are now (right), two scenes to a row, at half size."""
    import io
    import subprocess
    font = ImageFont.truetype(FONT, 16)
    pairs = []
    page = 1
    while os.path.exists(os.path.join(OUT, "scenes-%d.png" % page)):
        rel = "docs/contact-sheets/scenes-%d.png" % page
        old = subprocess.run(["git", "-C", ROOT, "show", "%s:%s" % (rev, rel)], capture_output=True, check=True).stdout
        before, after = Image.open(io.BytesIO(old)).convert("RGB"), Image.open(os.path.join(OUT, "scenes-%d.png" % page)).convert("RGB")
        for y0 in range(0, after.height, 552):
            for x0 in range(0, after.width, 396):
                box = (x0, y0, x0 + 396, y0 + 552)
                tile = after.crop(box)
                if tile.getextrema() == ((255, 255), (255, 255), (255, 255)):
                    continue       # an empty place at the end of a sheet
                pairs.append((before.crop(box), tile))
        page += 1
    tw, th = 198, 276
    cols = 2
    rows = (len(pairs) + cols - 1) // cols
    img = Image.new("RGB", (cols * (2 * tw + 24), rows * (th + 26) + 30), (255, 255, 255))
    d = ImageDraw.Draw(img)
    d.text((8, 6), "Each scene before (left) and after (right) the art was relit", fill=(60, 30, 50), font=font)
    for i, (b, a) in enumerate(pairs):
        x0, y0 = (i % cols) * (2 * tw + 24), 30 + (i // cols) * (th + 26)
        img.paste(b.resize((tw, th), Image.LANCZOS), (x0 + 4, y0))
        img.paste(a.resize((tw, th), Image.LANCZOS), (x0 + 4 + tw, y0))
        d.line([(x0 + 4 + tw, y0 + 20), (x0 + 4 + tw, y0 + th)], fill=(200, 160, 190), width=2)
    img.save(os.path.join(OUT, "before-after.png"), optimize=True)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--before-after":
        before_after(sys.argv[2])
        return
    os.makedirs(OUT, exist_ok=True)
    size_table()
    names = sorted(f for f in os.listdir(RES) if f.endswith(".png"))
    groups = [
        ("Backgrounds, panels and overlays", lambda n: re.match(r"(cm_bg|cd_bg|cd_table|bg_|overlay|white_bg\.|splash|title|share_bg|Bottom|game_hint|hand)", n)),
        ("Buttons", lambda n: n.startswith("btn_")),
        ("Batter kitchen and oven", lambda n: n.startswith("cm_")),
        ("Cakes: bare sponge, creams, masks, showcase cakes", lambda n: re.match(r"(shape_|s_\d_c_|white_bgDummy|.*birthday_cake\.png)", n)),
        ("Cakes: patterns, dolls, photos", lambda n: re.match(r"s_\d_[pd]_", n)),
        ("Decoratives and birthday tags", lambda n: re.match(r"(cake_decorative|birthday_tag)", n)),
        ("Thumbnails", lambda n: n.startswith("thumb_")),
        ("Particle textures and confetti page", lambda n: n.startswith("particle_") or n.startswith("confeti")),
    ]
    used = set()
    for i, (title, pred) in enumerate(groups, 1):
        sel = [n for n in names if n not in used and pred(n)]
        used.update(sel)
        big = i in (1, 4, 5)
        sheet(title, sel, os.path.join(OUT, "%02d-%s.png" % (i, re.sub(r"[^a-z]+", "-", title.lower()).strip("-")[:40])),
              cell=(250, 330) if big else (190, 190), cols=6 if big else 8)
    left = [n for n in names if n not in used]
    if left:
        sheet("Other images", left, os.path.join(OUT, "99-other.png"))
    confetti_frames()
    shots = scenes()
    font = ImageFont.truetype(FONT, 20)
    cols = 4
    per = 8
    for page in range(0, len(shots), per):
        part = shots[page:page + per]
        rows = (len(part) + cols - 1) // cols
        img = Image.new("RGB", (cols * 396, rows * 552), (255, 255, 255))
        d = ImageDraw.Draw(img)
        for i, (title, s) in enumerate(part):
            x0, y0 = (i % cols) * 396, (i // cols) * 552
            img.paste(s.convert("RGB").resize((384, 512), Image.LANCZOS), (x0 + 6, y0 + 34))
            d.text((x0 + 8, y0 + 6), title, fill=(60, 30, 50), font=font)
        img.save(os.path.join(OUT, "scenes-%d.png" % (page // per + 1)), optimize=True)


if __name__ == "__main__":
    main()

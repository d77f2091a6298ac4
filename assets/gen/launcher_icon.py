"""The Android launcher icon, from the game's own art: the princess cake (Resources/) on a pink
kitchen-tile background, as an adaptive icon (background and foreground layers, 108 dp, the cake
inside the 66 dp circle every launcher mask keeps), a monochrome layer for themed icons, and the
512 x 512 picture the store listing asks for.

    build(root, write, log)   writes host/android/res/mipmap-*/ and host/android/store/
"""
import io
import math
import os

import cairo
import numpy as np
from PIL import Image

from gen import canvas

DENSITIES = {"mdpi": 1.0, "hdpi": 1.5, "xhdpi": 2.0, "xxhdpi": 3.0, "xxxhdpi": 4.0}
LAYER_DP = 108.0
SAFE_DP = 66.0
PINK = canvas.hexc("#F9C6D3")
PINK_DARK = canvas.hexc("#F2A7BC")
CREAM = canvas.hexc("#FFF4F7")


def _png(img):
    out = io.BytesIO()
    img.save(out, "PNG", optimize=True)
    return out.getvalue()


def _cake(root):
    """The cake as the player sees it: the art is stored stretched 4/3 vertically (see canvas)."""
    art = Image.open(os.path.join(root, "Resources", "princess_birthday_cake.png")).convert("RGBA")
    art = art.crop(art.getbbox())
    return art.resize((art.width, max(1, round(art.height / canvas.YS))), Image.LANCZOS)


def _background(size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    ctx.scale(size / LAYER_DP, size / LAYER_DP)
    grad = cairo.RadialGradient(54, 46, 6, 54, 54, 76)
    grad.add_color_stop_rgb(0, *CREAM)
    grad.add_color_stop_rgb(0.55, *PINK)
    grad.add_color_stop_rgb(1, *PINK_DARK)
    ctx.rectangle(0, 0, LAYER_DP, LAYER_DP)
    ctx.set_source(grad)
    ctx.fill()
    # Sprinkles in a fixed pattern, kept to the rim the masks may show.
    rng = canvas.Rng(30)
    colours = [canvas.hexc(c) for c in ("#FFFFFF", "#8FD3F4", "#FFE08A", "#B9E4A6")]
    for i in range(28):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(36, 52)
        x, y = 54 + r * math.cos(a), 54 + r * math.sin(a)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(rng.uniform(0, math.pi))
        ctx.set_source_rgba(*colours[i % len(colours)], 0.9)
        canvas.p_rrect(ctx, -2.6, -0.9, 5.2, 1.8, 0.9)
        ctx.fill()
        ctx.restore()
    return _surface_image(surface)


def _surface_image(surface):
    w, h = surface.get_width(), surface.get_height()
    bgra = np.ndarray((h, w, 4), np.uint8, surface.get_data()).copy()
    rgba = bgra[:, :, [2, 1, 0, 3]].astype(np.float32)
    alpha = rgba[:, :, 3:4] / 255.0
    rgba[:, :, :3] = np.where(alpha > 0, rgba[:, :, :3] / np.maximum(alpha, 1e-6), 0)
    return Image.fromarray(np.clip(rgba, 0, 255).astype(np.uint8), "RGBA")


def _foreground(cake, size):
    layer = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    # The whole of the cake's box inside the safe circle: no launcher's mask cuts the plate.
    radius = size * SAFE_DP / LAYER_DP / 2
    scale = radius * 0.98 / math.hypot(cake.width / 2, cake.height / 2)
    w, h = max(1, round(cake.width * scale)), max(1, round(cake.height * scale))
    art = cake.resize((w, h), Image.LANCZOS)
    layer.alpha_composite(art, ((size - w) // 2, (size - h) // 2))
    return layer


def _monochrome(foreground):
    alpha = foreground.getchannel("A")
    mono = Image.new("RGBA", foreground.size, (255, 255, 255, 0))
    mono.putalpha(alpha)
    return mono


ADAPTIVE = """<?xml version="1.0" encoding="utf-8"?>
<!-- Made by assets/generate.py (assets/gen/launcher_icon.py) from the game's art. -->
<adaptive-icon xmlns:android="http://schemas.android.com/apk/res/android">
    <background android:drawable="@mipmap/ic_launcher_background" />
    <foreground android:drawable="@mipmap/ic_launcher_foreground" />
    <monochrome android:drawable="@mipmap/ic_launcher_monochrome" />
</adaptive-icon>
"""


def build(root, write, log):
    cake = _cake(root)
    res = os.path.join(root, "host", "android", "res")
    for name, factor in DENSITIES.items():
        size = round(LAYER_DP * factor)
        folder = os.path.join(res, "mipmap-" + name)
        os.makedirs(folder, exist_ok=True)
        fg = _foreground(cake, size)
        write(os.path.join(folder, "ic_launcher_background.png"), _png(_background(size)))
        write(os.path.join(folder, "ic_launcher_foreground.png"), _png(fg))
        write(os.path.join(folder, "ic_launcher_monochrome.png"), _png(_monochrome(fg)))
    anydpi = os.path.join(res, "mipmap-anydpi-v26")
    os.makedirs(anydpi, exist_ok=True)
    for name in ("ic_launcher.xml", "ic_launcher_round.xml"):
        write(os.path.join(anydpi, name), ADAPTIVE.encode())
    # The store listing's icon: the two layers flattened, full square (the store rounds it itself).
    store = os.path.join(root, "host", "android", "store")
    os.makedirs(store, exist_ok=True)
    big = _background(512)
    big.alpha_composite(_foreground(cake, 512))
    write(os.path.join(store, "icon-512.png"), _png(big.convert("RGB")))
    log("launcher icon")

#!/usr/bin/env python3
"""Compares a picture the browser build wrote with the one the desktop build wrote for the same cake.

PNG (the dressed cake, "my_cake.png"): compared as seen, colour times alpha (premultiplied), so the
colour of an almost transparent edge pixel, which says nothing, does not count. Every channel of every
pixel must be within PNG_LEVELS of the desktop's: the two GL rasterisers (Mesa's llvmpipe on the
desktop, SwiftShader in Chromium) round blending and filtering differently by a level or two, and a
picture stacks a few blended layers; a moved, missing or recoloured item differs by tens to hundreds.

JPEG (the saved picture, "my_image.jpg"): the same pixels go through two encoders (libjpeg on the
desktop, stb_image_write in the browser) whose quantisation rounds differently, most at sharp edges.
The mean difference must stay under JPEG_MEAN, 99.9 % of the pixels within JPEG_P999 levels and none
beyond JPEG_MAX; an item out of place moves the mean and the high percentiles far past these.
"""
import sys

import numpy as np
from PIL import Image

PNG_LEVELS = 4
JPEG_MEAN = 1.0
JPEG_P999 = 10
JPEG_MAX = 40

# The storyboard ("screen": two folders of whole-window pictures, compared by name): every scene of
# the browser's run against the desktop's, opaque RGB. The pixels further than SCREEN_LEVELS from the
# desktop's may be at most a share of the picture, and the mean difference at most a number of
# levels. Measured on cakes 1 to 3 at seed 20240: scenes without moving particles or text differ by at
# most 12 levels anywhere (0 pixels over 48, mean at most 0.05); the splash's caption (FreeType on
# the desktop, stb_truetype here) puts 0.057 % over; the sparkles over the menu after a cake 0.31 %;
# the oven's steam, whose puffs drift differently, 0.30 to 0.85 % (mean 0.35 to 0.90). The oven's
# open door drawn for its closed one puts 9.5 % over (mean 12.3).
SCREEN_LEVELS = 48
SCREEN_TOLERANCES = [  # (part of the name, share of pixels over SCREEN_LEVELS, mean levels)
    ("oven-baked", 0.02, 2.0),
    ("main-menu", 0.008, 0.6),
    ("splash", 0.002, 0.2),
    ("", 0.001, 0.2),
]


def load(path):
    return np.asarray(Image.open(path).convert("RGBA")).astype(np.float64)


def premultiplied(rgba):
    alpha = rgba[..., 3:4] / 255.0
    return np.concatenate([rgba[..., :3] * alpha, rgba[..., 3:4]], axis=2)


def screens(desktop, browser, diffs):
    """Every picture of the folder `desktop` against the one of the same name in `browser`."""
    import os
    failed = 0
    names = sorted(n for n in os.listdir(desktop) if n.endswith(".png"))
    for name in names:
        a = load(os.path.join(desktop, name))[..., :3]
        b = load(os.path.join(browser, name))[..., :3]
        if a.shape != b.shape:
            print("%s: size %dx%d, the desktop's is %dx%d" % (name, b.shape[1], b.shape[0], a.shape[1], a.shape[0]))
            failed += 1
            continue
        diff = np.abs(a - b).max(axis=2)
        mean = float(np.abs(a - b).mean())
        share = float((diff > SCREEN_LEVELS).mean())
        _, most, most_mean = next(t for t in SCREEN_TOLERANCES if t[0] in name)
        ok = share <= most and mean <= most_mean
        print("%s %s: mean %.3f levels (at most %.1f), %.4f %% of pixels over %d (at most %.2f %%; max %d)" %
              ("ok  " if ok else "FAIL", name, mean, most_mean, 100 * share, SCREEN_LEVELS, 100 * most, int(diff.max())))
        if not ok:
            failed += 1
            if diffs:
                os.makedirs(diffs, exist_ok=True)
                Image.fromarray((diff > SCREEN_LEVELS).astype(np.uint8) * 255).save(os.path.join(diffs, name))
    print("%d of %d scenes within the tolerance" % (len(names) - failed, len(names)))
    return 1 if failed or not names else 0


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == "screen":
        return screens(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) == 5 else None)
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("png", "jpeg"):
        sys.exit("usage: compare_pictures.py png|jpeg DESKTOP BROWSER [DIFF.png] | screen DESKTOP_DIR BROWSER_DIR [DIFF_DIR]")
    kind, desktop, browser = sys.argv[1:4]
    a, b = load(desktop), load(browser)
    if a.shape != b.shape:
        print("%s: size %dx%d, the desktop's is %dx%d" % (browser, b.shape[1], b.shape[0], a.shape[1], a.shape[0]))
        return 1
    if kind == "png":
        a, b = premultiplied(a), premultiplied(b)
    diff = np.abs(a - b).max(axis=2)
    mean = float(np.abs(a - b).mean())
    p999 = float(np.percentile(diff, 99.9))
    worst = float(diff.max())
    print("%s against %s: mean %.3f, 99.9th percentile %.1f, max %.1f levels; %d pixels over %d" %
          (browser, desktop, mean, p999, worst, int((diff > (PNG_LEVELS if kind == "png" else JPEG_P999)).sum()),
           PNG_LEVELS if kind == "png" else JPEG_P999))
    ok = worst <= PNG_LEVELS if kind == "png" else (mean <= JPEG_MEAN and p999 <= JPEG_P999 and worst <= JPEG_MAX)
    if not ok and len(sys.argv) == 5:
        mask = (diff > (PNG_LEVELS if kind == "png" else JPEG_P999)).astype(np.uint8) * 255
        Image.fromarray(mask).save(sys.argv[4])
        print("the pixels over the tolerance: %s" % sys.argv[4])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

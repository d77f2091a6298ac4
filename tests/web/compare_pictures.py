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


def load(path):
    return np.asarray(Image.open(path).convert("RGBA")).astype(np.float64)


def premultiplied(rgba):
    alpha = rgba[..., 3:4] / 255.0
    return np.concatenate([rgba[..., :3] * alpha, rgba[..., 3:4]], axis=2)


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("png", "jpeg"):
        sys.exit("usage: compare_pictures.py png|jpeg DESKTOP BROWSER [DIFF.png]")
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

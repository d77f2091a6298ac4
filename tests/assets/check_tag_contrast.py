#!/usr/bin/python3
"""The lettering of every birthday tag reads on its plaque: a contrast of at least 4.5:1 (the
WCAG figure for normal text) between the letters and the plaque right under them.

The shipped picture is measured.  The generator draws the same tag without its lettering, and the
lettering alone, so we know which pixels are letters (the ones they cover all but wholly, not
their antialiased edge) and what plaque colour lies under each of them."""
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
sys.path.insert(0, os.path.join(ROOT, "assets"))

from gen import images, items  # noqa: E402
from gen.canvas import sprite  # noqa: E402

MIN_CONTRAST = 4.5
TAGS = 10


def luminance(rgb):
    """Relative luminance of sRGB colours (WCAG 2), rgb in 0..255, shape (..., 3)."""
    c = rgb.astype(np.float64) / 255.0
    lin = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return lin @ np.array([0.2126, 0.7152, 0.0722])


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (np.maximum(la, lb) + 0.05) / (np.minimum(la, lb) + 0.05)


def measure(shipped, plaque, lettering):
    """Contrast at each inner letter pixel that lies on the plaque: (ratios, pixel count)."""
    inner = np.asarray(lettering)[..., 3] >= 240
    on_plaque = np.asarray(plaque)[..., 3] == 255
    where = inner & on_plaque
    ratios = contrast(np.asarray(shipped)[..., :3][where], np.asarray(plaque)[..., :3][where])
    return ratios, int(where.sum())


def main():
    problems = []
    for n in range(1, TAGS + 1):
        shipped = Image.open(os.path.join(RES, "birthday_tag_%d.png" % n)).convert("RGBA")
        plaque = sprite(*images.TAG_SCREEN, items.birthday_tag(n, "plaque"))
        lettering = sprite(*images.TAG_SCREEN, items.birthday_tag(n, "lettering"))
        if shipped.size != plaque.size:
            problems.append("birthday_tag_%d.png is %s, the generator draws %s" % (n, shipped.size, plaque.size))
            continue
        ratios, count = measure(shipped, plaque, lettering)
        if count < 300:
            problems.append("birthday_tag_%d.png: only %d letter pixels on the plaque" % (n, count))
            continue
        low = float(np.percentile(ratios, 5))
        print("birthday_tag_%d.png: %d letter pixels, contrast 5th percentile %.2f, median %.2f"
              % (n, count, low, float(np.median(ratios))))
        if low < MIN_CONTRAST:
            problems.append("birthday_tag_%d.png: lettering contrast %.2f:1 on its plaque (at least %.1f:1 wanted)"
                            % (n, low, MIN_CONTRAST))
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compares two screenshots of the same scene, taken before and after the WebGL context was lost and
restored: on a grid of points, the share whose colour is within LEVELS of the other's must be at least
SHARE (the scenes' small idle animations move a few points), and the mean brightness within BRIGHTNESS.
A scene left black or drawn without its pictures fails by far.

    compare_frames.py BEFORE.png AFTER.png
"""
import sys

import numpy as np
from PIL import Image

LEVELS = 8
SHARE = 0.95
BRIGHTNESS = 4.0


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int32)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: compare_frames.py BEFORE.png AFTER.png")
    a, b = load(sys.argv[1]), load(sys.argv[2])
    if a.shape != b.shape:
        print(f"the frames differ in size: {a.shape} and {b.shape}")
        return 1
    grid = np.abs(a[8::16, 8::16] - b[8::16, 8::16]).max(axis=2) <= LEVELS
    share = float(grid.mean())
    mean_a, mean_b = float(a.mean()), float(b.mean())
    print(f"same at {share:.3f} of the points; mean brightness {mean_a:.1f} before, {mean_b:.1f} after")
    ok = share >= SHARE and abs(mean_a - mean_b) <= BRIGHTNESS and mean_a > 20
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The browser build's stand-ins for libpng, libjpeg, zlib and tinyxml2 read the game's files as the
desktop's libraries do. Runs decode_dump built both ways (DESKTOP, COMPAT) on every picture and
property list in Resources/ and on the fuzz corpus:

- every PNG decodes to exactly the same RGBA (a PNG is lossless: any difference is a fault), through
  the plain decoder and, for pictures in restart segments, through the segment decoder (raw inflate
  from a flush point, Adler-32 combination);
- every property list reads to the same values, its embedded textures inflated (gzip or zlib) and
  decoded to the same pixels;
- JPEG (only the game's own saved pictures are JPEGs): the same file decodes within JPEG_LEVELS of
  libjpeg's pixels everywhere and within JPEG_MEAN on average (measured: at most 3 levels, mean 0.02
  to 0.06, on six backgrounds at the game's quality 90); the two decoders' inverse DCT and chroma
  upsampling round differently;
- the fuzz corpus's hostile files never crash the stand-ins.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

JPEG_LEVELS = 6
JPEG_MEAN = 0.25


def run(tool, *args):
    return subprocess.run([tool] + list(args), capture_output=True, timeout=120)


def pixels(tool, mode, path, out):
    result = run(tool, mode, path, out)
    if result.returncode < 0:
        raise RuntimeError("%s crashed on %s (signal %d)" % (os.path.basename(tool), path, -result.returncode))
    with open(out, "rb") as f:
        data = f.read()
    head, _, rest = data.partition(b"\n")
    if head in (b"fail", b"none"):
        return head.decode()
    w, h = map(int, head.split())
    return np.frombuffer(rest, dtype=np.uint8).reshape(h, w, 4)


def main():
    desktop, compat, resources, corpus = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="tovanelle-decoders-")
    failures = []
    checked = {"png": 0, "segmented": 0, "plist": 0, "jpeg": 0, "hostile": 0}
    names = sorted(os.listdir(resources))
    for name in names:
        path = os.path.join(resources, name)
        if name.endswith(".png"):
            a = pixels(desktop, "pixels", path, os.path.join(work, "a"))
            b = pixels(compat, "pixels", path, os.path.join(work, "b"))
            if isinstance(a, str) or isinstance(b, str) or a.shape != b.shape or not np.array_equal(a, b):
                failures.append("%s: the stand-in's pixels differ from libpng's" % name)
                continue
            checked["png"] += 1
            ds = pixels(desktop, "segments", path, os.path.join(work, "ds"))
            if not isinstance(ds, str):
                s = pixels(compat, "segments", path, os.path.join(work, "s"))
                if isinstance(s, str) or not np.array_equal(s, a):
                    failures.append("%s: the segment decoder on the stand-in %s" % (name, "fails" if isinstance(s, str) else "differs"))
                checked["segmented"] += 1
        elif name.endswith(".plist"):
            a, b = run(desktop, "plist", path), run(compat, "plist", path)
            if a.returncode != 0 or a.stdout != b.stdout:
                failures.append("%s: the property list reads differently" % name)
            checked["plist"] += 1
    # JPEG: the game's saved pictures come from its scenes; the largest opaque pictures stand in.
    opaque = [n for n in names if n.endswith(".png") and "bg" in n.lower()][:6]
    for name in opaque:
        jpeg = os.path.join(work, name + ".jpg")
        if run(desktop, "jpeg", os.path.join(resources, name), jpeg).returncode != 0:
            continue
        a = pixels(desktop, "pixels", jpeg, os.path.join(work, "a"))
        b = pixels(compat, "pixels", jpeg, os.path.join(work, "b"))
        if isinstance(a, str) or isinstance(b, str) or a.shape != b.shape:
            failures.append("%s: the stand-in does not decode libjpeg's JPEG" % name)
            continue
        diff = np.abs(a.astype(int) - b.astype(int))
        print("jpeg %s: max %d, mean %.3f levels" % (name, diff.max(), diff.mean()))
        if diff.max() > JPEG_LEVELS or diff.mean() > JPEG_MEAN:
            failures.append("%s: the stand-in's JPEG pixels are off by up to %d (mean %.3f)" % (name, diff.max(), diff.mean()))
        checked["jpeg"] += 1
    for kind in ("png", "plist"):
        folder = os.path.join(corpus, kind)
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            path = os.path.join(folder, name)
            result = run(compat, "pixels" if kind == "png" else "plist", path, os.path.join(work, "h"))
            if result.returncode < 0:
                failures.append("fuzz/%s/%s crashes the stand-in (signal %d)" % (kind, name, -result.returncode))
            checked["hostile"] += 1
    print("checked: %s" % ", ".join("%d %s" % (n, k) for k, n in checked.items()))
    if checked["png"] < 50 or checked["plist"] < 1 or checked["jpeg"] < 1:
        failures.append("too few files were compared: %s" % checked)
    for f in failures:
        print("FAILED: " + f)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

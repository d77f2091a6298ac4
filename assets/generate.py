#!/usr/bin/python3
"""Writes every data file of the game into Resources/.

    assets/generate.py [--only images|sounds|particles|skeleton] [--force]

The output is deterministic: the same sources give the same bytes.  A file is rewritten only when its
bytes change, so an artist's hand-made replacement survives until its generator source changes
(see docs/assets.md).  Sounds are slow to make, so each sound keeps a recipe hash in
assets/stamps.json and is only re-synthesised when its recipe changes.
"""
import argparse
import hashlib
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
RES = os.path.join(ROOT, "Resources")
sys.path.insert(0, HERE)

from gen import canvas  # noqa: E402


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", choices=["images", "sounds", "particles", "skeleton"])
    ap.add_argument("--force", action="store_true", help="re-synthesise sounds even when their recipe is unchanged")
    args = ap.parse_args()
    os.makedirs(RES, exist_ok=True)
    t0 = time.time()
    written = []
    produced = {}

    def put(name, obj):
        data = obj if isinstance(obj, (bytes, bytearray)) else canvas.png_bytes(obj)
        produced[name] = data
        if write_if_changed(os.path.join(RES, name), bytes(data)):
            written.append(name)

    def log(msg):
        print("[%5.1fs] %s" % (time.time() - t0, msg), flush=True)

    if args.only in (None, "images"):
        from gen import images
        images.build_images(put, log)
    if args.only in (None, "particles"):
        from gen import particles
        particles.build(put, os.path.join(RES))
        log("particles")
    if args.only in (None, "skeleton"):
        from gen import confetti
        confetti.build(put)
        log("skeleton")
    if args.only in (None, "sounds"):
        from gen import audio
        stamps_path = os.path.join(HERE, "stamps.json")
        stamps = json.load(open(stamps_path)) if os.path.exists(stamps_path) else {}
        audio.build(RES, stamps, args.force, written, log)
        with open(stamps_path + ".tmp", "w") as f:
            json.dump(stamps, f, indent=1, sort_keys=True)
            f.write("\n")
        os.replace(stamps_path + ".tmp", stamps_path)
    if args.only is None:
        check_manifest(log)
    log("done: %d files rewritten" % len(written))
    for n in written:
        print("  wrote", n)


def expand(entry):
    name, ranges = entry["name"], entry["ranges"]
    if name.count("%d") == 1:
        out = []
        for a, b in ranges:
            out += [name % i for i in range(a, b + 1)]
        return out
    a0, b0 = ranges[0]
    a1, b1 = ranges[1]
    return [name % (i, j) for i in range(a0, b0 + 1) for j in range(a1, b1 + 1)]


def manifest_files():
    m = json.load(open(os.path.join(HERE, "manifest.json")))
    files = set()
    for scene in m["scenes"].values():
        for key in ("images", "particles", "music", "sounds"):
            files.update(scene.get(key, []))
        for v in scene.get("voices", []):
            files.add(v["file"])
        for lst in scene.get("per_cake", {}).values():
            files.update(lst)
        for p in scene.get("patterns", []):
            files.update(expand(p))
        for s in scene.get("skeletons", []):
            files.update([s["json"], s["atlas"]])
    files.update(m["particle_textures"])
    files.update(m["skeleton_pages"])
    return files


def check_manifest(log):
    missing = sorted(f for f in manifest_files() if not os.path.exists(os.path.join(RES, f)))
    if missing:
        print("missing from Resources/:", *missing, sep="\n  ")
        sys.exit(1)
    log("manifest complete")


if __name__ == "__main__":
    main()

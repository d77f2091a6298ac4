#!/usr/bin/python3
"""Writes every data file of the game into Resources/.

    assets/generate.py [--only images|sounds|particles|skeleton|icon] [--force]

The output is deterministic: the same sources give the same bytes.  assets/stamps.json records the
SHA-256 of every file the generator last wrote.  A file is rewritten only when the generator's output
for it changes; a file that differs from its record was replaced by hand (an artist's version) and is
kept, with a note, unless --force is given (see docs/assets.md).  Sounds are slow to make, so each
sound also keeps a recipe hash and is only re-synthesised when its recipe changes.

    assets/generate.py --out DIR --force    regenerates everything into DIR (the reproducibility test)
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


def check_tools(need_sounds):
    """Fail early, and clearly, when a package of scripts/packages.txt is missing: a missing font
    would otherwise silently change every lettered picture."""
    import shutil
    import subprocess
    missing = []
    fonts = subprocess.run(["fc-list", canvas.FONT], capture_output=True, text=True).stdout if shutil.which("fc-list") else ""
    if not fonts.strip():
        missing.append("the font %r (package fonts-comic-neue)" % canvas.FONT)
    if need_sounds:
        for tool, pkg in (("text2wave", "festival"), ("sox", "sox"), ("lame", "lame"), ("mpg123", "mpg123")):
            if not shutil.which(tool):
                missing.append("%s (package %s)" % (tool, pkg))
        if shutil.which("text2wave") and not os.path.isdir("/usr/share/festival/voices/us/cmu_us_slt_arctic_hts"):
            missing.append("Festival's HTS voice (package festvox-us-slt-hts)")
    if missing:
        print("generate.py: missing " + "; ".join(missing) + ". Install the packages of scripts/packages.txt.")
        sys.exit(2)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", choices=["images", "sounds", "particles", "skeleton", "icon"])
    ap.add_argument("--force", action="store_true",
                    help="overwrite hand-replaced files and re-synthesise sounds even when their recipe is unchanged")
    ap.add_argument("--out", help="write into this folder instead of Resources/ (stamps are then left alone)")
    args = ap.parse_args()
    check_tools(args.only in (None, "sounds"))
    res = os.path.abspath(args.out) if args.out else RES
    os.makedirs(res, exist_ok=True)
    stamps_path = os.path.join(HERE, "stamps.json")
    stamps = json.load(open(stamps_path)) if os.path.exists(stamps_path) else {}
    outputs = stamps.setdefault("outputs", {})
    recipes = stamps.setdefault("recipes", {})
    if args.out:
        outputs, recipes = {}, {}
    t0 = time.time()
    written = []
    kept = []

    def put(name, obj):
        data = bytes(obj if isinstance(obj, (bytes, bytearray)) else canvas.png_bytes(obj))
        sha = hashlib.sha256(data).hexdigest()
        path = os.path.join(res, name)
        if os.path.exists(path) and not args.force and name in outputs:
            with open(path, "rb") as f:
                on_disk = hashlib.sha256(f.read()).hexdigest()
            if on_disk != outputs[name] and on_disk != sha:
                kept.append(name)          # replaced by hand: leave it
                return
        if write_if_changed(path, data):
            written.append(name)
        outputs[name] = sha

    def log(msg):
        print("[%5.1fs] %s" % (time.time() - t0, msg), flush=True)

    if args.only in (None, "images"):
        from gen import images
        images.build_images(put, log)
    if args.only in (None, "particles"):
        from gen import particles
        particles.build(put, res)
        log("particles")
    if args.only in (None, "skeleton"):
        from gen import confetti
        confetti.build(put)
        log("skeleton")
    if args.only in (None, "icon") and not args.out:
        from gen import launcher_icon
        launcher_icon.build(ROOT, write_if_changed, log)
    if args.only in (None, "sounds"):
        from gen import audio
        audio.build(res, recipes, outputs, args.force, written, kept, log)
    if not args.out:
        with open(stamps_path + ".tmp", "w") as f:
            json.dump(stamps, f, indent=1, sort_keys=True)
            f.write("\n")
        os.replace(stamps_path + ".tmp", stamps_path)
    if args.only is None:
        check_manifest(res, log)
    log("done: %d files rewritten" % len(written))
    for n in written:
        print("  wrote", n)
    for n in kept:
        print("  kept hand-made", n, "(use --force to replace it with the generated one)")


def manifest_files():
    """Every file the scenes ask for: the manifest's lists, with each cake's files (assets/manifest.py)."""
    import manifest
    return manifest.files()


def check_manifest(res, log):
    missing = sorted(f for f in manifest_files() if not os.path.exists(os.path.join(res, f)))
    if missing:
        print("missing from Resources/:", *missing, sep="\n  ")
        sys.exit(1)
    log("manifest complete")


if __name__ == "__main__":
    main()

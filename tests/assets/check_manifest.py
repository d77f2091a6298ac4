#!/usr/bin/python3
"""Every file the game asks for (assets/manifest.json) is shipped: in Resources/, and either in the
resource archive or, for the splash's own files, unpacked beside it; and each one is a real file of
its kind (a decodable PNG or MP3, a well-formed particle plist, a consistent skeleton and atlas)."""
import argparse
import io
import json
import os
import plistlib
import base64
import gzip
import subprocess
import sys
import tempfile
import wave
import zipfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "assets"))
import manifest  # noqa: E402  (the scenes' files, each cake's among them)

failures = []


def fail(msg):
    failures.append(msg)


def check_png(path):
    with Image.open(path) as im:
        im.load()
        if im.format != "PNG":
            fail("%s is not a PNG" % path)
        if im.mode not in ("RGBA", "LA"):
            fail("%s has no alpha channel (%s)" % (os.path.basename(path), im.mode))
        if im.width < 4 or im.height < 4:
            fail("%s is only %dx%d" % (os.path.basename(path), im.width, im.height))
        if im.getbbox() is None:
            fail("%s is fully transparent" % os.path.basename(path))


def check_mp3(path):
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "d.wav")
        r = subprocess.run(["mpg123", "-q", "-w", wav, path], capture_output=True)
        if r.returncode != 0 or not os.path.exists(wav):
            fail("%s does not decode as MP3" % os.path.basename(path))
            return
        with wave.open(wav) as w:
            if w.getframerate() != 44100:
                fail("%s decodes at %d Hz, not 44100" % (os.path.basename(path), w.getframerate()))
            if w.getnframes() < 441:
                fail("%s is shorter than 10 ms" % os.path.basename(path))


PLIST_KEYS = ["maxParticles", "duration", "emitterType", "particleLifespan", "particleLifespanVariance", "speed", "speedVariance",
              "angle", "angleVariance", "gravityx", "gravityy", "startParticleSize", "finishParticleSize",
              "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "finishColorAlpha",
              "blendFuncSource", "blendFuncDestination", "textureFileName"]


def check_plist(path, res):
    with open(path, "rb") as f:
        d = plistlib.load(f)
    name = os.path.basename(path)
    for k in PLIST_KEYS:
        if k not in d:
            fail("%s lacks %s" % (name, k))
    tex = d.get("textureFileName", "")
    if not os.path.exists(os.path.join(res, tex)):
        fail("%s names a missing texture %r" % (name, tex))
    if "textureImageData" in d:
        png = gzip.decompress(base64.b64decode(d["textureImageData"]))
        Image.open(io.BytesIO(png)).load()
    if d.get("maxParticles", 0) <= 0 or d.get("particleLifespan", 0) <= 0:
        fail("%s emits nothing" % name)


def check_skeleton(res, sk):
    js = json.load(open(os.path.join(res, sk["json"])))
    lines = open(os.path.join(res, sk["atlas"])).read().splitlines()
    page = lines[0].strip()
    if not os.path.exists(os.path.join(res, page)):
        fail("atlas page %s missing" % page)
    with Image.open(os.path.join(res, page)) as im:
        pw, ph = im.size
    size_line = [l for l in lines[:6] if l.startswith("size:")]
    if not size_line or tuple(int(v) for v in size_line[0].split(":")[1].split(",")) != (pw, ph):
        fail("atlas size line does not match the page image %dx%d" % (pw, ph))
    regions = {}
    cur = None
    for l in lines[5:]:
        if l and not l.startswith(" "):
            cur = l.strip()
            regions[cur] = {}
        elif cur and ":" in l:
            k, v = l.strip().split(":", 1)
            regions[cur][k] = v.strip()
    for n, r in regions.items():
        x, y = (int(v) for v in r["xy"].split(","))
        w, h = (int(v) for v in r["size"].split(","))
        if x < 0 or y < 0 or x + w > pw or y + h > ph:
            fail("atlas region %s lies outside the page" % n)
    bones = {b["name"] for b in js["bones"]}
    slots = {s["name"]: s for s in js["slots"]}
    for s in js["slots"]:
        if s["bone"] not in bones:
            fail("slot %s on unknown bone %s" % (s["name"], s["bone"]))
    skin = js["skins"]["default"]
    for slot, atts in skin.items():
        if slot not in slots:
            fail("skin names unknown slot %s" % slot)
        for att in atts:
            if att not in regions:
                fail("attachment %s has no atlas region" % att)
    anim = js["animations"].get(sk["animation"])
    if anim is None:
        fail("skeleton has no animation %r" % sk["animation"])
        return
    end = 0.0
    for bn, tl in anim.get("bones", {}).items():
        if bn not in bones:
            fail("animation moves unknown bone %s" % bn)
        for kind, keys in tl.items():
            times = [k["time"] for k in keys]
            if times != sorted(times):
                fail("%s %s keys out of order" % (bn, kind))
            for k in keys:
                c = k.get("curve")
                if c is not None and c != "stepped" and not (isinstance(c, list) and len(c) == 4):
                    fail("bad curve on %s %s" % (bn, kind))
            end = max(end, times[-1])
    for sn, tl in anim.get("slots", {}).items():
        for k in tl.get("attachment", []):
            if k["name"] is not None and k["name"] not in skin.get(sn, {}):
                fail("attachment key names %s, not in slot %s" % (k["name"], sn))
    if not 2.0 <= end <= 3.2:
        fail("the burst lasts %.2f s, expected about 2 to 3 s" % end)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--resources", default=os.path.join(ROOT, "Resources"))
    ap.add_argument("--archive")
    ap.add_argument("--package")
    ap.add_argument("--splash", nargs="*", default=["splash_screen_android.png"])
    a = ap.parse_args()
    res = a.resources
    m = manifest.load()
    try:
        wanted = manifest.files(m)
    except (manifest.ManifestError, manifest.catalogue.CakeError) as e:
        print("FAIL:", e)
        return 1
    for n in sorted(wanted):
        p = os.path.join(res, n)
        if not os.path.exists(p):
            fail("missing: %s" % n)
            continue
        try:
            if n.endswith(".png"):
                check_png(p)
            elif n.endswith(".mp3"):
                check_mp3(p)
            elif n.endswith(".plist"):
                check_plist(p, res)
        except Exception as e:  # a damaged file is a failure to report, not a crash of the check
            fail("%s cannot be read: %s" % (n, e))
    for body in m["scenes"].values():
        for sk in body.get("skeletons", []):
            try:
                check_skeleton(res, sk)
            except Exception as e:
                fail("skeleton %s cannot be read: %s" % (sk["json"], e))
    # nothing ships that the game does not name
    extra = sorted(set(f for f in os.listdir(res) if not f.startswith(".")) - wanted)
    if extra:
        fail("files in Resources/ that the manifest does not name: %s" % ", ".join(extra))
    if a.archive:
        names = set(zipfile.ZipFile(a.archive).namelist())
        for n in sorted(wanted):
            if n in a.splash:
                if n in names:
                    fail("splash file %s is inside the archive" % n)
                if a.package and not os.path.exists(os.path.join(a.package, n)):
                    fail("splash file %s is not beside the archive" % n)
            elif n not in names:
                fail("not in the archive: %s" % n)
    for f in failures:
        print("FAIL:", f)
    print("%d files checked, %d problems" % (len(wanted), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

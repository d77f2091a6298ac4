#!/usr/bin/python3
"""A new cake is one entry in assets/cakes.json and its art, with no other edit.

Writes a copy of the cake description with one more entry (the first cake's, under the next free
number, every file it names given the prefix "cakeN_"), copies the art those fields name under the new
names, and runs, with TOVANELLE_CAKES naming that folder:
  - the asset checks over the shipped files and the new art (cakes, manifest, geometry, audio);
  - every test parameterised over the cakes (the EachCake suites), the soak, the options and the
    catalogue tests, from their own binaries;
  - the launcher playing the new cake headless to its saved picture.
Then checks that the new cake was really among the cases run and passed (not skipped), and that the
launcher's saved picture of it decodes.

    fourth_cake.py --build BUILD_DIR [--keep DIR]
"""
import argparse
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RES = os.path.join(ROOT, "Resources")
sys.path.insert(0, os.path.join(ROOT, "assets"))
import catalogue  # noqa: E402

DATA_FILE = (".png", ".plist", ".mp3", ".json", ".atlas")

# The test binaries with cases over the cakes, and the cases of each that follow the catalogue.
SUITES = {
    "tests/autoplay/autoplay_tests": "*EachCake*:AutoplaySoak.*:AutoplayOptions.*:CakesInForce.*",
    "tests/game/game_tests": "CakeCatalogue.*:EachCake/*",
    "tests/selection/selection_tests": "Selection.*",
    "tests/kitchen/kitchen_tests": "EachCake/*",
}


def renamed(value, number):
    """The entry's file names under the new cake's prefix; everything else as it was."""
    if isinstance(value, dict):
        return {k: renamed(v, number) for k, v in value.items()}
    if isinstance(value, list):
        return [renamed(v, number) for v in value]
    if isinstance(value, str) and value.endswith(DATA_FILE):
        return "cake%d_%s" % (number, value)
    return value


def make_cake_folder(folder):
    """The description with one more cake, and that cake's art, in `folder`; the new cake's number."""
    doc = json.load(open(catalogue.PATH, encoding="utf-8"))
    cakes = catalogue.load(catalogue.PATH)
    number = max(catalogue.numbers(cakes)) + 1
    source = cakes[0]
    entry = renamed(copy.deepcopy(source), number)
    entry["number"] = number
    entry["name"] = "cake %d" % number
    doc["cakes"].append(entry)
    with open(os.path.join(folder, "cakes.json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
    old, new = catalogue.files(source), catalogue.files(entry)
    copied = 0
    for field, names in old.items():
        if len(new.get(field, [])) != len(names):
            raise SystemExit("the new cake's %s names %d files, the first cake's %d" % (field, len(new.get(field, [])), len(names)))
        for a, b in zip(names, new[field]):
            shutil.copyfile(os.path.join(RES, a), os.path.join(folder, b))
            copied += 1
    return number, copied


def merged_resources(folder, cake_folder):
    """Resources/ and the new art in one folder (links), as the asset checks read a folder."""
    os.makedirs(folder)
    for n in os.listdir(RES):
        os.symlink(os.path.join(RES, n), os.path.join(folder, n))
    for n in os.listdir(cake_folder):
        if n != "cakes.json":
            os.symlink(os.path.join(cake_folder, n), os.path.join(folder, n))


def run(cmd, env, log):
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    log.append("$ %s  -> %d\n%s%s" % (" ".join(cmd), r.returncode, r.stdout[-4000:], r.stderr[-4000:]))
    return r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--keep", help="work in this folder and leave it (to look at the pictures)")
    a = ap.parse_args()
    work = a.keep or tempfile.mkdtemp(prefix="tovanelle-new-cake-")
    os.makedirs(work, exist_ok=True)
    failures, log = [], []
    try:
        cake_folder = os.path.join(work, "cakes")
        os.makedirs(cake_folder, exist_ok=True)
        number, copied = make_cake_folder(cake_folder)
        print("the new cake is cake %d: %d files of art copied" % (number, copied))
        env = dict(os.environ, TOVANELLE_CAKES=cake_folder)

        # The asset checks over the shipped files and the new cake's.
        res = os.path.join(work, "resources")
        shutil.rmtree(res, ignore_errors=True)
        merged_resources(res, cake_folder)
        checks = os.path.join(ROOT, "tests", "assets")
        for script, args in (("check_cakes.py", [res]), ("check_manifest.py", ["--resources", res]),
                             ("check_geometry.py", [res]), ("check_audio.py", [res])):
            r = run([sys.executable, os.path.join(checks, script)] + args, env, log)
            if r.returncode != 0:
                failures.append("%s fails with cake %d:\n%s" % (script, number, r.stdout[-3000:]))

        # The tests over the cakes, on the new description: the new cake's cases ran and passed.
        for binary, cases in SUITES.items():
            report = os.path.join(work, os.path.basename(binary) + ".json")
            r = run([os.path.join(a.build, binary), "--gtest_filter=" + cases, "--gtest_output=json:" + report], env, log)
            if r.returncode != 0:
                failures.append("%s fails on the description with cake %d:\n%s" % (binary, number, r.stdout[-3000:]))
            if not os.path.exists(report):
                failures.append("%s wrote no report" % binary)
                continue
            results = json.load(open(report))
            ran = [t for s in results["testsuites"] for t in s["testsuite"]]
            for suite in sorted({t["classname"] for t in ran if t["classname"].startswith("EachCake/")}):
                mine = [t for t in ran if t["classname"] == suite and
                        (t.get("value_param") == str(number) or t["name"].endswith("/Cake%d" % number))]
                if not mine:
                    failures.append("%s: no case of cake %d was run" % (suite, number))
                for t in mine:
                    if t.get("result") != "COMPLETED" or t.get("status") != "RUN" or t.get("failures"):
                        failures.append("%s.%s for cake %d did not pass" % (suite, t["name"], number))
            if binary.endswith("autoplay_tests"):
                suites = {t["classname"] for t in ran}
                for needed in ("EachCake/AutoplayCake", "EachCake/EveryCake", "AutoplaySoak"):
                    if needed not in suites:
                        failures.append("%s was not run" % needed)

        # The launcher plays the new cake to its saved picture.
        play = os.path.join(work, "play")
        shutil.rmtree(play, ignore_errors=True)
        r = run([os.path.join(a.build, "host", "desktop", "tovanelle"), "--cache", os.path.join(play, "cache"),
                 "--writable", os.path.join(play, "writable"), "--storyboard", os.path.join(play, "story"),
                 "--autoplay", str(number), "--headless"], env, log)
        out = r.stdout + r.stderr
        if r.returncode != 0 or "autoplay: cake finished, saved and home" not in out:
            failures.append("the launcher did not finish cake %d:\n%s" % (number, out[-3000:]))
        picture = os.path.join(play, "writable", "my_cake.png")
        try:
            with Image.open(picture) as im:
                im.load()
                if im.getbbox() is None:
                    failures.append("the saved picture of cake %d is empty" % number)
        except Exception as e:  # a missing or damaged picture is the failure to report
            failures.append("the saved picture of cake %d does not read: %s" % (number, e))
        if "image not found" in out:
            failures.append("cake %d asked for art that is not there:\n%s" % (number, out[-3000:]))
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)
    if failures and os.environ.get("FOURTH_CAKE_VERBOSE"):
        print("\n".join(log))
    for f in failures:
        print("FAIL:", f)
    print("new cake: %d problems" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

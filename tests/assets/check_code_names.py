#!/usr/bin/python3
"""Every data file name written in the game's code (Classes/) is one the manifest lists, so it ships.

A literal with %d must be one of the manifest's patterns, or a series of one cake (one %d) whose first
item the manifest lists ("s_1_c_%d.png": "s_1_c_1.png").  A scene's own file (SCENES) names only files
of its own scene's list in the manifest, so that what the manifest says a scene loads is what it loads.  Files the game writes itself into the
writable directory (the snapshot pictures) are not data files and are skipped."""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "assets"))
import manifest  # noqa: E402

WRITTEN_AT_RUN_TIME = {"my_cake.png", "my_cakemacker.png", "my_image.jpg", "my_tree.png"}
# Read from a developer's own folder by its path, never from the resources: a cake description of
# their own beside its art (TOVANELLE_CAKES, Classes/cakes/Cakes.h).
NOT_RESOURCES = {"cakes.json"}
# Each scene's source and its scene in the manifest.
SCENES = {
    "front/Splash.cpp": "splash",
    "front/MainScreen.cpp": "main_menu",
    "toolkit/Toolbar.cpp": "toolbar",
    "toolkit/Snapshot.cpp": "snapshot",
    "toolkit/SavePopup.cpp": "snapshot",
    "workshop/CakeSelection.cpp": "cake_selection",
    "workshop/BatterKitchen.cpp": "batter_kitchen",
    "workshop/Oven.cpp": "oven",
    "workshop/CreamTable.cpp": "cream_and_decoratives",
    "workshop/StickerTable.cpp": "sticker_table",
    "workshop/CakeReady.cpp": "cake_ready",
}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*\.(?:png|mp3|plist|json|atlas))"')


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Classes")
    m = manifest.load()
    files = manifest.files(m)
    patterns = {p["name"] for s in m["scenes"].values() for p in s.get("patterns", [])}
    cakes = manifest.catalogue.load()
    problems, seen = [], set()
    scene_names = {}
    for scene in set(SCENES.values()):
        scene_names[scene] = {n for names in manifest.scene_files(m, scene, cakes).values() for n in names}
        scene_names[scene].update(p["name"] for p in m["scenes"][scene].get("patterns", []))
    for dirpath, _, names in os.walk(src):
        for n in sorted(names):
            if not n.endswith((".cpp", ".h", ".hpp", ".cc")):
                continue
            path = os.path.join(dirpath, n)
            scene = SCENES.get(os.path.relpath(path, src).replace(os.sep, "/"))
            for lit in LITERAL.findall(open(path, encoding="utf-8", errors="replace").read()):
                name = lit.replace('\\"', '"')
                if name in WRITTEN_AT_RUN_TIME or name in NOT_RESOURCES or "/" in name:
                    continue
                seen.add(name)
                if "%" in name:
                    series = name.count("%d") == 1 and name.count("%") == 1 and name.replace("%d", "1") in files
                    if name not in patterns and not series:
                        problems.append("%s: pattern %r is not in the manifest" % (os.path.relpath(path, ROOT), name))
                elif name not in files:
                    problems.append("%s: %r is not in the manifest" % (os.path.relpath(path, ROOT), name))
                if scene and name not in scene_names[scene] and (name in files or name in patterns):
                    problems.append("%s: %r is not in the manifest's list of the scene %s" %
                                    (os.path.relpath(path, ROOT), name, scene))
    for p in problems:
        print("FAIL:", p)
    print("%d file names in the game's code, %d unknown" % (len(seen), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

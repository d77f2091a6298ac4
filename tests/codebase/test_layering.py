#!/usr/bin/python3
"""check_layering.py on a small repository: each include an engine file must not have is planted
alone and must fail, naming its line; the includes an engine file may have pass."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

FILES = ["engine/core/Director.h", "engine/core/Scheduler.h", "engine/render/Image.h",
         "Classes/workshop/KitchenScene.h", "autoplay/Autoplay.h", "tests/harness/Harness.h"]

ALLOWED = ['#include "engine/core/Scheduler.h"', '#include "Scheduler.h"', '#include "../render/Image.h"',
           "#include <vector>", "#include <SDL.h>", "#include <GLES2/gl2.h>", "  #  include <cstdio>",
           "// #include is a word in this comment"]

PLANTED = [
    ('#include "workshop/KitchenScene.h"', "names the repository's Classes/workshop/KitchenScene.h"),
    ('#include "../../Classes/workshop/KitchenScene.h"', "reaches outside engine/ (Classes/workshop/KitchenScene.h)"),
    ('#include "../../autoplay/Autoplay.h"', "reaches outside engine/ (autoplay/Autoplay.h)"),
    ("#include <workshop/KitchenScene.h>", "is the repository's Classes/workshop/KitchenScene.h, not a system header"),
    ("#include <harness/Harness.h>", "is the repository's tests/harness/Harness.h, not a system header"),
    ('#include "Classes/workshop/KitchenScene.h"', "names the repository's Classes/workshop/KitchenScene.h"),
    ('#include "engine/core/Missing.h"', "is no file of engine/"),
    ('#include "SDL.h"', "is no file of engine/ (system headers go in <...>)"),
]


def tree(td, lines):
    for f in FILES:
        os.makedirs(os.path.dirname(os.path.join(td, f)), exist_ok=True)
        open(os.path.join(td, f), "w").write("#pragma once\n")
    with open(os.path.join(td, "engine/core/Director.cpp"), "w") as f:
        f.write('#include "engine/core/Director.h"\n\n' + "\n".join(lines) + "\n")


def run(td):
    return subprocess.run([sys.executable, os.path.join(HERE, "check_layering.py"), td], capture_output=True, text=True)


GAME_FILES = ["Classes/shell/GameState.h", "Classes/shell/GameApp.h", "Classes/cakes/Cakes.h",
              "Classes/bridge/NativeInterface.h", "Classes/toolkit/Toolbar.h", "Classes/workshop/Oven.h",
              "Classes/front/MainScreen.h"]

# (including file, included line, allowed?)
GAME_CASES = [
    ("Classes/toolkit/Toolbar.cpp", '#include "cakes/Cakes.h"', True),
    ("Classes/toolkit/Toolbar.cpp", '#include "shell/GameState.h"', True),
    ("Classes/workshop/Oven.cpp", '#include "front/MainScreen.h"', True),
    ("Classes/cakes/Cakes.cpp", '#include "shell/GameState.h"', True),
    ("Classes/shell/GameApp.cpp", '#include "workshop/Oven.h"', True),
    ("Classes/toolkit/Toolbar.cpp", '#include "workshop/Oven.h"', False),
    ("Classes/toolkit/Toolbar.cpp", '#include "../workshop/Oven.h"', False),
    ("Classes/shell/GameState.cpp", '#include "workshop/Oven.h"', False),
    ("Classes/shell/GameState.cpp", '#include "cakes/Cakes.h"', False),
    ("Classes/cakes/Cakes.cpp", '#include "toolkit/Toolbar.h"', False),
    ("Classes/bridge/NativeInterface.cpp", '#include "toolkit/Toolbar.h"', False),
]


def game_tree(td, including, line):
    for f in FILES + GAME_FILES:
        os.makedirs(os.path.dirname(os.path.join(td, f)), exist_ok=True)
        open(os.path.join(td, f), "w").write("#pragma once\n")
    with open(os.path.join(td, including), "w") as f:
        f.write('#include "engine/core/Director.h"\n#include <vector>\n' + line + "\n")


def main():
    failures = []
    for including, line, allowed in GAME_CASES:
        with tempfile.TemporaryDirectory() as td:
            game_tree(td, including, line)
            r = run(td)
            if allowed and r.returncode != 0:
                failures.append("%s in %s fails: %s" % (line, including, r.stdout.strip()))
            if not allowed and (r.returncode != 1 or "%s:3: %s" % (including, line) not in r.stdout):
                failures.append("%s in %s not caught: %s" % (line, including, r.stdout.strip()))
    with tempfile.TemporaryDirectory() as td:
        tree(td, ALLOWED)
        r = run(td)
        if r.returncode != 0:
            failures.append("allowed includes fail: " + r.stdout)
        for line, why in PLANTED:
            with tempfile.TemporaryDirectory() as t2:
                tree(t2, ALLOWED + [line])
                r = run(t2)
                expected = "engine/core/Director.cpp:%d: %s" % (len(ALLOWED) + 3, line.strip())
                if r.returncode != 1 or expected not in r.stdout or why not in r.stdout:
                    failures.append("%s: not caught as %r: %s" % (line, why, r.stdout.strip()))
    for f in failures:
        print("FAIL:", f)
    print("%d planted includes, %d game includes, %d problems" % (len(PLANTED), len(GAME_CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

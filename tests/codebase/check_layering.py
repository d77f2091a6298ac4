#!/usr/bin/python3
"""The engine stands on its own: no file under engine/ includes anything but the engine's own files
and the system's headers. The game's folders keep the layer table of docs/CONTRIBUTING.md: a file
of Classes/ includes (as "folder/File.h" from the game's include root) only the game's folders its
layer may include.

    check_layering.py [REPOSITORY]

A quoted include must name a file of engine/, either as "engine/..." (the engine's include root) or
relative to the including file, and stay inside engine/ once resolved. An include in angle brackets
must be a system header: one that a folder of the repository outside engine/ would answer (as
<workshop/KitchenScene.h> would from Classes/) fails. Exit status 1 lists every offending line."""
import os
import re
import sys

SOURCES = (".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SKIP_DIRS = {".git", "node_modules", "__pycache__"}


def repository_dirs(root):
    """Every source folder of the repository outside engine/ (build trees left out)."""
    out = []
    for d, subdirs, files in os.walk(root):
        rel = os.path.relpath(d, root)
        keep = []
        for s in subdirs:
            p = os.path.join(d, s)
            if s in SKIP_DIRS or (rel == "." and (s == "engine" or s.startswith("build"))):
                continue
            if os.path.exists(os.path.join(p, "CMakeCache.txt")):
                continue
            keep.append(s)
        subdirs[:] = keep
        out.append(d)
    return out


def inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return path == folder or path.startswith(folder + os.sep)


def check(root):
    engine = os.path.join(root, "engine")
    others = repository_dirs(root)
    problems = []
    for d, _, files in os.walk(engine):
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(d, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, target = m.groups()
                where = "%s:%d: #include %s%s%s" % (rel, number, kind, target, ">" if kind == "<" else '"')
                ours = [o for o in others if os.path.isfile(os.path.join(o, target))]
                if kind == "<":
                    if ours:
                        problems.append("%s is the repository's %s, not a system header" % (
                            where, os.path.relpath(os.path.join(ours[0], target), root)))
                    continue
                # As the compiler looks: next to the including file, then the engine's include root.
                resolved = None
                if os.path.isfile(os.path.join(d, target)):
                    resolved = os.path.join(d, target)
                elif target.startswith("engine/") and os.path.isfile(os.path.join(root, target)):
                    resolved = os.path.join(root, target)
                if resolved and inside(resolved, engine):
                    continue
                if resolved:
                    problems.append("%s reaches outside engine/ (%s)" % (
                        where, os.path.relpath(os.path.realpath(resolved), root)))
                elif ours:
                    problems.append("%s names the repository's %s, outside engine/" % (
                        where, os.path.relpath(os.path.join(ours[0], target), root)))
                else:
                    problems.append("%s is no file of engine/ (system headers go in <...>)" % where)
    return problems


# The game's layers: the folder under Classes/ (or a file of it) and what it may include from Classes/.
# "engine/..." and system headers are always allowed; a layer's own folder too.
GAME_LAYERS = [
    ("shell/GameState", set()),
    ("bridge", {"shell/GameState"}),
    ("cakes", {"shell/GameState"}),
    ("toolkit", {"shell/GameState", "bridge", "cakes"}),
    ("front", {"shell/GameState", "bridge", "cakes", "toolkit", "front", "workshop"}),
    ("workshop", {"shell/GameState", "bridge", "cakes", "toolkit", "front", "workshop"}),
    ("shell/GameApp", {"shell/GameState", "bridge", "cakes", "toolkit", "front", "workshop"}),
]


def layer_of(rel):
    """The layer of a path relative to Classes/ ("toolkit/Toolbar.cpp"), or None."""
    stem = os.path.splitext(rel)[0]
    for name, _ in GAME_LAYERS:
        if stem == name or rel.startswith(name + "/"):
            return name
    return None


def check_game(root):
    classes = os.path.join(root, "Classes")
    problems = []
    allowed = dict(GAME_LAYERS)
    for d, _, files in os.walk(classes):
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(d, name)
            own = layer_of(os.path.relpath(path, classes))
            if own is None:
                continue
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m or m.group(1) != '"':
                    continue
                target = m.group(2)
                # As the compiler looks: next to the including file, then the game's include root.
                if os.path.isfile(os.path.join(d, target)):
                    resolved = os.path.relpath(os.path.realpath(os.path.join(d, target)), os.path.realpath(classes))
                elif os.path.isfile(os.path.join(classes, target)):
                    resolved = os.path.normpath(target)
                else:
                    continue
                if resolved.startswith(".."):
                    continue
                theirs = layer_of(resolved)
                if theirs is None or theirs == own or theirs in allowed[own]:
                    continue
                problems.append('%s:%d: #include "%s": %s may not include %s' % (rel, number, target, own, theirs))
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    problems = check(root)
    game = check_game(root) if os.path.isdir(os.path.join(root, "Classes")) else []
    for p in problems + game:
        print("FAIL:", p)
    print("engine/ includes: %d problems; game layers: %d problems" % (len(problems), len(game)))
    problems = problems + game
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

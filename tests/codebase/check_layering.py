#!/usr/bin/python3
"""The engine stands on its own: no file under engine/ includes anything but the engine's own files
and the system's headers.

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


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    problems = check(root)
    for p in problems:
        print("FAIL:", p)
    print("engine/ includes: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

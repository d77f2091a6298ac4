#!/usr/bin/python3
"""Every file of the project is compiled with the project's warnings, and only the project's own
headers can warn: a -I folder outside the repository (a library's headers that are not system
headers) fails. With warnings as errors (TOVANELLE_WERROR), every file has -Werror in force, and no
file undoes it with a -Wno-error after it (cmake/Warnings.cmake).

    check_compile_flags.py BUILD_DIR SOURCE_DIR WERROR"""
import json
import os
import shlex
import sys

WARNINGS = ["-Wall", "-Wextra", "-Wshadow", "-Wconversion"]


def main():
    build, source, werror = sys.argv[1:4]
    werror = werror.upper() in ("ON", "1", "TRUE", "YES")
    source = os.path.realpath(source)
    commands = json.load(open(os.path.join(build, "compile_commands.json")))
    problems = []
    for entry in commands:
        path = os.path.realpath(entry["file"])
        rel = os.path.relpath(path, source)
        if rel.startswith(".."):
            continue  # generated in the build tree
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        for flag in WARNINGS:
            if flag not in args:
                problems.append("%s: compiled without %s" % (rel, flag))
        for i, a in enumerate(args):
            inc = a[2:] if a.startswith("-I") and len(a) > 2 else (args[i + 1] if a == "-I" else None)
            if inc is None:
                continue
            inside = os.path.realpath(os.path.join(entry["directory"], inc))
            if os.path.relpath(inside, source).startswith("..") and not inside.startswith(os.path.realpath(build)):
                problems.append("%s: third-party headers of %s are not system headers (-isystem)" % (rel, inc))
        last = None
        for a in args:
            if a in ("-Werror", "-Wno-error"):
                last = a
        if werror and last != "-Werror":
            problems.append("%s: warnings as errors should end at -Werror, got %s" % (rel, last))
        if not werror and last == "-Werror":
            problems.append("%s: -Werror without TOVANELLE_WERROR" % rel)
    for p in sorted(set(problems)):
        print("FAIL:", p)
    print("%d files checked, %d problems" % (len(commands), len(set(problems))))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""JavaScript written inside C++ (Emscripten's EM_JS, EM_ASYNC_JS and EM_ASM macros) sits between
`// clang-format off` and `// clang-format on`: clang-format takes it for C++ and breaks it (`===`
becomes `== =`, `=>` becomes `= >`), and the browser build then fails, or worse, the page does.

    check_embedded_js.py REPOSITORY      every tracked C and C++ file
    check_embedded_js.py --self-test     the check on planted files

Exit status 1 lists every macro outside such a region."""
import os
import re
import subprocess
import sys
import tempfile

MACRO = re.compile(r"\b(?:MAIN_THREAD_(?:ASYNC_)?)?EM_(?:ASYNC_)?(?:JS|ASM\w*)\s*\(")
SOURCES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl", ".mm")


def problems_in(path, shown):
    out = []
    off = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if text == "// clang-format off":
                off = True
            elif text == "// clang-format on":
                off = False
            elif not off and MACRO.search(line) and not text.startswith(("//", "#")):
                out.append("%s:%d: JavaScript outside `// clang-format off`: %s" % (shown, number, text[:80]))
    return out


def check(root):
    files = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, text=True, check=True).stdout
    problems = []
    for rel in sorted(f for f in files.split("\0") if f.endswith(SOURCES)):
        if os.path.isfile(os.path.join(root, rel)):
            problems += problems_in(os.path.join(root, rel), rel)
    return problems


def self_test():
    guarded = "// clang-format off\nEM_JS(void, f, (), { return a === b; });\n// clang-format on\n"
    cases = [
        ("EM_JS(void, f, (), { return a === b; });\n", 1),
        ("EM_ASYNC_JS(double, f, (), { return await new Promise(r => r()); });\n", 1),
        ("void g() {\n    MAIN_THREAD_EM_ASM({ console.log($0); }, 1);\n}\n", 1),
        ("int v = EM_ASM_INT({ return 1; });\n", 1),
        (guarded, 0),
        (guarded + "EM_JS(void, h, (), {});\n", 1),
        ("// EM_JS(void, f, (), {}) in a comment\n#include <emscripten.h> // EM_JS\n", 0),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as td:
        for i, (text, expected) in enumerate(cases):
            path = os.path.join(td, "case%d.cpp" % i)
            with open(path, "w") as f:
                f.write(text)
            found = problems_in(path, "case%d.cpp" % i)
            if len(found) != expected:
                failures.append("case %d: %d problems, expected %d: %r" % (i, len(found), expected, text))
    return failures


def main():
    if sys.argv[1:] == ["--self-test"]:
        problems = self_test()
    else:
        problems = check(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "."))
    for p in problems:
        print("FAIL:", p)
    print("embedded JavaScript: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

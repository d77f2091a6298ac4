#!/usr/bin/python3
"""No test reads what it checks from the code it checks: a target, a layout point, a timing or a
catalogue value that a test takes from the game's own constants passes with the fault it should catch
(a target of the wrong size, a prompt cut short, the wrong cake's voice). Tests write such values out,
as the game is designed to have them.

    check_test_values.py REPOSITORY      every tracked file under tests/ and autoplay's tests
    check_test_values.py --self-test     the check on planted files

What counts as reading a value:
  * a scene's constant of a value kind: a class's k-constant whose name ends in Target, Area, Rect, Point,
    Seconds, Length, Window, Count, File, At, Hint or Delay (tags and other identities are fine);
  * the cake catalogue's rows: cakeCatalogue() or chosenCake() followed by a member other than .kind
    (which cake it is) or .size() (how many).
A line that must read the code's value (a test that builds a catalogue of its own, say) says why with
`// reads the code on purpose: REASON` on that line. Exit status 1 lists every other read."""
import os
import re
import subprocess
import sys
import tempfile

SCENES = r"(?:BatterKitchen|Oven|CreamTable|StickerTable|CakeSelection|CakeReady|WorkshopToolbar|MainScreen|Splash|SavePopup)"
CONSTANT = re.compile(r"\b" + SCENES +
                      r"::(k\w*?(?:Target|Area|Rect|Point|Seconds|Length|Window|Count|File|At|Hint|Delay))\b")
CATALOGUE = re.compile(r"\b(?:cakeCatalogue|chosenCake)\(\)\s*(?:\[[^\]]*\])?\s*(?:\.|->)\s*(\w+)")
ALLOWED_MEMBERS = {"kind", "size", "empty", "begin", "end"}
ON_PURPOSE = "// reads the code on purpose:"
SOURCES = (".cpp", ".h", ".hpp")


def problems_in(path, shown):
    out = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//", 1)[0] if ON_PURPOSE not in line else ""
            if not code:
                continue
            for m in CONSTANT.finditer(code):
                out.append("%s:%d: reads the code's %s: write the value out" % (shown, number, m.group(0)))
            for m in CATALOGUE.finditer(code):
                if m.group(1) not in ALLOWED_MEMBERS:
                    out.append("%s:%d: reads the catalogue's %s: write the row out" % (shown, number, m.group(0)))
    return out


def check(root):
    files = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard",
                            "tests"], capture_output=True, text=True, check=True).stdout
    problems = []
    for rel in sorted(f for f in files.split("\0") if f.endswith(SOURCES)):
        if rel.startswith("tests/codebase/"):
            continue
        path = os.path.join(root, rel)
        if os.path.isfile(path):
            problems += problems_in(path, rel)
    return problems


def self_test():
    # The planted reads are put together here, so this file itself reads no scene's value.
    kitchen = "BatterKitchen" + "::"
    planted = {
        "target.cpp": ("drop(centreOf(" + kitchen + "kPanTarget));\n", 1),
        "timing.h": ("h.advance(CreamTable::kRevealSeconds + 0.1);\n", 1),
        "row.cpp": ("EXPECT_EQ(voice, cakeCatalogue()[i].selection.voice);\n", 1),
        "chosen.cpp": ("auto at = chosenCake().stickerTable.tagAt;\n", 1),
        "tag.cpp": ("Node* n = findByTag(layer, StickerTable::kDollTag);\n", 0),
        "kind.cpp": ("gameState().cake = cakeCatalogue()[1].kind; for (size_t i = 0; i < cakeCatalogue().size(); ++i) {}\n", 0),
        "comment.cpp": ("// the pan goes to " + kitchen + "kPanTarget\n", 0),
        "purpose.cpp": ("cakes.push_back(cakeCatalogue()[0].mould); // reads the code on purpose: a new cake copies one\n", 0),
        "written.cpp": ("constexpr Box kPanTarget{320, 525, 150, 200};\n", 0),
    }
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, (text, expected) in planted.items():
            path = os.path.join(tmp, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            found = problems_in(path, name)
            if len(found) != expected:
                print("self-test: %s: expected %d problem(s), found %s" % (name, expected, found or "none"))
                failures += 1
    print("self-test: %s" % ("failed" if failures else "every planted read found, nothing else"))
    return 1 if failures else 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print("%d read(s) of the code's own values in the tests" % len(problems))
        return 1
    print("no test reads a target, a layout, a timing or a catalogue value from the code")
    return 0


if __name__ == "__main__":
    sys.exit(main())

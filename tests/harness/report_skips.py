#!/usr/bin/python3
"""Reads the JUnit files CTest wrote (ctest --output-junit FILE) and lists every test that did not
run (skipped or disabled), each with its reason from the test's own output.

    report_skips.py FILE...

Locally the list is information and the exit status is 0. In CI (the environment variable CI set to
anything but "", "0", "false" or "no") any skipped or disabled test fails the run with exit 1: CI
installs every package of scripts/packages.txt, so a skip there is a broken set-up, even one that
does not go through the prerequisite helpers (a bare GTEST_SKIP, an `exit 77`)."""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import prerequisites  # noqa: E402


def reason(case):
    out = (case.findtext("system-out") or "").splitlines()
    for line in out:
        if "missing prerequisite:" in line:
            return line[line.index("missing prerequisite:"):].strip()
    # A bare GTEST_SKIP: "file:line: Skipped" is followed by its message.
    for i, line in enumerate(out):
        if line.rstrip().endswith(": Skipped") and i + 1 < len(out) and out[i + 1].strip():
            return out[i + 1].strip()
    skipped = case.find("skipped")
    if skipped is not None and skipped.get("message"):
        return skipped.get("message")
    lines = [l.strip() for l in out if l.strip()]
    return lines[-1] if lines else "no reason given"


def main(files):
    not_run = []
    total = 0
    for path in files:
        if not os.path.exists(path):
            print("report_skips: no test results in %s" % path)
            return 1
        for case in ET.parse(path).getroot().iter("testcase"):
            total += 1
            status = case.get("status")
            if status == "notrun" or status == "disabled" or case.find("skipped") is not None:
                what = "disabled" if status == "disabled" else "skipped"
                not_run.append("%s %s: %s" % (what, case.get("name"), reason(case)))
    for line in not_run:
        print(line)
    if not not_run:
        print("report_skips: all %d tests ran" % total)
        return 0
    if prerequisites.in_ci():
        print("%d tests did not run; in CI every test must run" % len(not_run))
        return 1
    print("%d tests did not run (CI would fail on them)" % len(not_run))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""The missing-prerequisite rule in every language the suites are written in: on a developer's
machine a skip (exit 77 for scripts, a GoogleTest skip) with the reason printed, in CI (CI=true) a
failure naming what is missing; and the CTest report that lists skips and fails CI on them.

    test_prerequisites.py CASES_PROGRAM"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
HARNESS = os.path.dirname(HERE)
ROOT = os.path.dirname(os.path.dirname(HARNESS))
failures = []

# (environment value of CI, whether that is CI)
CI_VALUES = [(None, False), ("", False), ("false", False), ("0", False), ("no", False), ("FALSE", False),
             ("true", True), ("1", True), ("yes", True), ("TRUE", True)]


def run(cmd, ci, **kw):
    env = {k: v for k, v in os.environ.items() if k != "CI"}
    if ci is not None:
        env["CI"] = ci
    return subprocess.run(cmd, env=env, capture_output=True, text=True, **kw)


def expect(cond, what):
    if not cond:
        failures.append(what)


def script_cases():
    """A script that ends on a missing prerequisite, and one that only loses a part of itself."""
    sh = os.path.join(HARNESS, "prerequisites.sh")
    py = "import sys; sys.path.insert(0, %r); import prerequisites as p; " % HARNESS
    mjs = "import * as p from %r; " % ("file://" + os.path.join(HARNESS, "prerequisites.mjs"))
    cases = [
        ("sh", ["sh", "-c", '. "%s"; require_command no-such-program-here "the program X"; echo ran' % sh],
               ["sh", "-c", '. "%s"; check_command no-such-program-here "the program X" || echo rest ran' % sh]),
        ("py", [sys.executable, "-c", py + "p.require(False, 'the program X'); print('ran')"],
               [sys.executable, "-c", py + "p.check(False, 'the program X') or print('rest ran')"]),
    ]
    # The node helper is tested where the project installs node (the browser suite's packages).
    packages = open(os.path.join(ROOT, "scripts", "packages.txt")).read().split()
    if "nodejs" in packages:
        node = shutil.which("node") or "node"
        cases.append(("mjs", [node, "--input-type=module", "-e", mjs + "p.require(false, 'the program X'); console.log('ran')"],
                             [node, "--input-type=module", "-e", mjs + "p.check(false, 'the program X') || console.log('rest ran')"]))
    return cases


def main():
    cases_program = sys.argv[1]
    for lang, whole, part in script_cases():
        for ci, in_ci in CI_VALUES:
            tag = "%s with CI=%r" % (lang, ci)
            r = run(whole, ci)
            expect(r.returncode == (1 if in_ci else 77), "%s: a missing prerequisite exits %d" % (tag, r.returncode))
            expect("missing prerequisite: the program X" in r.stderr, "%s: the reason is not printed: %r" % (tag, r.stderr))
            expect("ran" not in r.stdout, "%s: the script went on" % tag)
            expect(("broken set-up" in r.stderr) == in_ci, "%s: the wrong explanation: %r" % (tag, r.stderr))
            r = run(part, ci)
            expect(r.returncode == (1 if in_ci else 0), "%s: a missing part exits %d" % (tag, r.returncode))
            expect("missing prerequisite: the program X" in r.stderr, "%s: the part's reason is not printed" % tag)
            expect(("rest ran" in r.stdout) != in_ci, "%s: the rest of the script %s" % (tag, "ran" if in_ci else "did not run"))

    for ci, in_ci in CI_VALUES:
        tag = "GoogleTest with CI=%r" % ci
        r = run([cases_program], ci)
        out = r.stdout
        expect(r.returncode == (1 if in_ci else 0), "%s: exits %d" % (tag, r.returncode))
        expect("missing prerequisite: the thing a whole test needs" in out, "%s: the whole test's reason is missing" % tag)
        expect("missing prerequisite: the thing a part needs" in out, "%s: the part's reason is missing" % tag)
        expect("went on past" not in out and "ran the part" not in out, "%s: went on" % tag)
        expect("the rest of the test ran" in out, "%s: the rest of the test did not run" % tag)
        expect("the thing that is there" not in out, "%s: a present prerequisite was reported" % tag)
        if in_ci:
            expect("[  FAILED  ] Prerequisites.AWholeTest" in out and "[  FAILED  ] Prerequisites.APartOfATest" in out,
                   "%s: not both failed" % tag)
        else:
            expect("[  SKIPPED ] Prerequisites.AWholeTest" in out and "[       OK ] Prerequisites.APartOfATest" in out,
                   "%s: the whole test did not skip or the part's test did not pass" % tag)

    # Configure time: a suite that cannot be built is left out with a warning, or fails CI.
    with tempfile.TemporaryDirectory() as td:
        script = os.path.join(td, "probe.cmake")
        with open(script, "w") as f:
            f.write('include("%s")\ntovanelle_missing_prerequisite("the compiler X" "the suite Y")\n'
                    'message(STATUS "configured on")\n' % os.path.join(HARNESS, "Prerequisites.cmake"))
        for ci, in_ci in CI_VALUES:
            tag = "CMake with CI=%r" % ci
            r = run(["cmake", "-P", script], ci)
            text = r.stdout + r.stderr
            expect((r.returncode != 0) == in_ci, "%s: exits %d" % (tag, r.returncode))
            expect("missing prerequisite: the compiler X" in text and "the suite Y" in text, "%s: not named: %r" % (tag, text))
            expect(("configured on" in text) != in_ci, "%s: configuration %s" % (tag, "went on" if in_ci else "stopped"))

        # The CTest report: every skip listed with its reason; in CI any skip fails, bare ones too.
        junit = os.path.join(td, "results.xml")
        with open(junit, "w") as f:
            f.write('''<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="t" tests="4">
 <testcase name="helper" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
  <system-out>missing prerequisite: the program X (skipped; CI would fail here)
</system-out></testcase>
 <testcase name="Bare.Skip" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
  <system-out>[ RUN      ] Bare.Skip
/src/test.cpp:12: Skipped
no audio driver here
[  SKIPPED ] Bare.Skip (0 ms)
</system-out></testcase>
 <testcase name="Off" status="disabled"><system-out>Disabled</system-out></testcase>
 <testcase name="ran" status="run"><system-out></system-out></testcase>
</testsuite>
''')
        report = [sys.executable, os.path.join(HARNESS, "report_skips.py"), junit]
        for ci, in_ci in CI_VALUES:
            tag = "report with CI=%r" % ci
            r = run(report, ci)
            expect(r.returncode == (1 if in_ci else 0), "%s: exits %d" % (tag, r.returncode))
            expect("skipped helper: missing prerequisite: the program X" in r.stdout, "%s: %r" % (tag, r.stdout))
            expect("skipped Bare.Skip: no audio driver here" in r.stdout, "%s: bare skip: %r" % (tag, r.stdout))
            expect("disabled Off" in r.stdout and "ran" not in r.stdout.replace("did not run", ""),
                   "%s: %r" % (tag, r.stdout))
        # Nothing skipped: CI passes, and the report says how many ran.
        with open(junit, "w") as f:
            f.write('<testsuite name="t" tests="2"><testcase name="a" status="run"/><testcase name="b" status="run"/>'
                    '</testsuite>\n')
        for ci, in_ci in CI_VALUES:
            r = run(report, ci)
            expect(r.returncode == 0 and "all 2 tests ran" in r.stdout, "report of no skip with CI=%r: exits %d, %r" % (
                ci, r.returncode, r.stdout))
        r = run([sys.executable, os.path.join(HARNESS, "report_skips.py"), os.path.join(td, "none.xml")], None)
        expect(r.returncode != 0, "report: missing results pass")

    for f in failures:
        print("FAIL:", f)
    print("%d problems" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

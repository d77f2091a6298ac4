"""What a Python test needs from the machine (a program, a module, a committed file). Check it
through these, never with a quiet early return:

    sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
    import prerequisites
    prerequisites.require_command("mpg123", "mpg123 (package mpg123)")   # ends the test
    prerequisites.require(os.path.isdir(res), "the committed Resources/")  # ends the test
    if prerequisites.check(have_font, "the font Comic Neue (package fonts-comic-neue)"): ...

On a developer's machine a missing prerequisite skips: the reason goes to stderr and the process
exits 77, which CTest reports as a skip (register the test with SKIP_RETURN_CODE 77, as
tovanelle_script_test in Prerequisites.cmake does). In CI (CI set to anything but "", "0", "false"
or "no") it fails with exit 1, naming what is missing: CI installs every package of
scripts/packages.txt, so a skip there is a broken set-up. Same rules as Prerequisites.h."""
import os
import shutil
import sys

SKIP = 77


def in_ci():
    return os.environ.get("CI", "").lower() not in ("", "0", "false", "no")


def message(what):
    if in_ci():
        return "missing prerequisite: %s (CI installs every package of scripts/packages.txt: this is a broken set-up)" % what
    return "missing prerequisite: %s (skipped; CI would fail here)" % what


def missing(what):
    """Ends the test: exit 77 (a skip), or 1 in CI."""
    print(message(what), file=sys.stderr, flush=True)
    sys.exit(1 if in_ci() else SKIP)


def require(available, what):
    if not available:
        missing(what)


def require_command(command, what):
    require(shutil.which(command) is not None, what)


def check(available, what):
    """For a part of a test: returns available; when false, prints the reason, or ends the test
    with exit 1 in CI."""
    if available:
        return True
    print(message(what + ": part of the test not run"), file=sys.stderr, flush=True)
    if in_ci():
        sys.exit(1)
    return False

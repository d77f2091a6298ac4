# shellcheck shell=sh
# What a script test needs from the machine (a program, a display server, a package's files). Source
# this file and check through these functions, never with a quiet `if command -v ...`:
#
#   . "$root/tests/harness/prerequisites.sh"
#   require_command Xvfb "Xvfb (package xvfb)"        # the test cannot go on without it
#   if check_command import "ImageMagick's import (package imagemagick)"; then import ...; fi
#
# On a developer's machine a missing prerequisite skips: the reason goes to stderr and the script
# exits 77, which CTest reports as a skip (register the test with SKIP_RETURN_CODE 77, as
# tovanelle_script_test in Prerequisites.cmake does). In CI (CI set to anything but "", "0", "false"
# or "no") it fails with exit 1, naming what is missing: CI installs every package of
# scripts/packages.txt, so a skip there is a broken set-up. Same rules as Prerequisites.h.

prerequisites_in_ci() {
    case "$(printf '%s' "${CI:-}" | tr '[:upper:]' '[:lower:]')" in
        '' | 0 | false | no) return 1 ;;
        *) return 0 ;;
    esac
}

prerequisite_message() {
    if prerequisites_in_ci; then
        echo "missing prerequisite: $1 (CI installs every package of scripts/packages.txt: this is a broken set-up)"
    else
        echo "missing prerequisite: $1 (skipped; CI would fail here)"
    fi
}

# missing_prerequisite WHAT: ends the script (77 skip, or 1 in CI).
missing_prerequisite() {
    prerequisite_message "$1" >&2
    if prerequisites_in_ci; then exit 1; fi
    exit 77
}

# require_command COMMAND WHAT: ends the script when COMMAND is not on the PATH.
require_command() {
    command -v "$1" >/dev/null 2>&1 || missing_prerequisite "$2"
}

# require_gl_context: ends the script when the machine gives no headless GL context, as the
# gl_probe program (tests/harness/probe/gl_probe.cpp) answers it. CTest gives the suites that draw
# its path in TOVANELLE_GL_PROBE.
require_gl_context() {
    if [ -z "${TOVANELLE_GL_PROBE:-}" ]; then
        echo "TOVANELLE_GL_PROBE does not name the gl_probe program" >&2
        exit 1
    fi
    gl_missing=$("$TOVANELLE_GL_PROBE") || missing_prerequisite "$gl_missing"
}

# check_command COMMAND WHAT: for a part of a test. Returns 0 when COMMAND is on the PATH; otherwise
# prints the reason and returns 1, or ends the script with exit 1 in CI.
check_command() {
    command -v "$1" >/dev/null 2>&1 && return 0
    prerequisite_message "$2: part of the test not run" >&2
    if prerequisites_in_ci; then exit 1; fi
    return 1
}

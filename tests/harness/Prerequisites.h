// What a test needs from the machine: a GL context, an audio driver, a program, the committed
// Resources/. Tests check it through these, never with a bare GTEST_SKIP:
//
//     REQUIRE_PREREQUISITE(h.hasGL(), "a GL context (headless EGL on Mesa: libegl-mesa0, libgl1-mesa-dri)");
//
// On a developer's machine a missing prerequisite skips the test, with the reason printed. In CI (the
// environment variable CI set to anything but "", "0", "false" or "no", as `CI=true scripts/test.sh`)
// it fails instead, naming what is missing: CI installs every package of scripts/packages.txt, so a
// skip there means a broken set-up, not a test that may be left out. The shell, Python, JavaScript and CMake
// suites have the same helper next to this file (see docs/testing.md).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace prerequisites {

// What every suite that draws needs from the machine, as a missing prerequisite names it.
inline constexpr const char* kGLContext = "a GL context (headless EGL on Mesa: libegl-mesa0, libgl1-mesa-dri)";

// True when the tests run in CI.
inline bool inCI() {
    const char* value = std::getenv("CI");
    if (!value) return false;
    std::string v(value);
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return !(v.empty() || v == "0" || v == "false" || v == "no");
}

// The line a missing prerequisite prints (locally as the skip's reason, in CI as the failure).
inline std::string describe(const std::string& what) {
    if (inCI())
        return "missing prerequisite: " + what +
               " (CI installs every package of scripts/packages.txt: this is a broken set-up)";
    return "missing prerequisite: " + what + " (skipped; CI would fail here)";
}

// For a part of a test that needs `what`: returns `available`. When it is false, CI records a failure
// (the test goes on with its other checks) and elsewhere the reason is printed.
inline bool check(bool available, const std::string& what) {
    if (available) return true;
    if (inCI()) ADD_FAILURE() << describe(what);
    else std::printf("%s: part of the test not run\n", describe(what).c_str());
    return false;
}

} // namespace prerequisites

// Ends the current test when `available` is false: a skip with the reason on a developer's machine,
// a failure naming `what` in CI. Use it in the test body (or a fixture's SetUp), as GTEST_SKIP.
#define REQUIRE_PREREQUISITE(available, what)                                                                          \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            if (::prerequisites::inCI()) FAIL() << ::prerequisites::describe(what);                                    \
            GTEST_SKIP() << ::prerequisites::describe(what);                                                           \
        }                                                                                                              \
    } while (0)

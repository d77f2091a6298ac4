// What a JavaScript test (node) needs from the machine: a browser, a program, a built file. Check it
// through these, never with a quiet early return:
//
//   import * as prerequisites from "../harness/prerequisites.mjs";
//   prerequisites.require(fs.existsSync(chromium), "Chromium (package chromium)"); // ends the test
//   if (prerequisites.check(haveFonts, "the fonts of fonts-liberation")) { ... }
//
// On a developer's machine a missing prerequisite skips: the reason goes to stderr and the process
// exits 77, which CTest reports as a skip (register the test with SKIP_RETURN_CODE 77, as
// tovanelle_script_test in Prerequisites.cmake does). In CI (CI set to anything but "", "0", "false"
// or "no") it fails with exit 1, naming what is missing: CI installs every package of
// scripts/packages.txt, so a skip there is a broken set-up. Same rules as Prerequisites.h.

// The exit code CTest counts as a skip (SKIP_RETURN_CODE).
export const SKIP = 77;

export function inCI() {
  return !["", "0", "false", "no"].includes((process.env.CI || "").toLowerCase());
}

export function message(what) {
  return inCI()
    ? `missing prerequisite: ${what} (CI installs every package of scripts/packages.txt: this is a broken set-up)`
    : `missing prerequisite: ${what} (skipped; CI would fail here)`;
}

// Ends the test: exit 77 (a skip), or 1 in CI.
export function missing(what) {
  process.stderr.write(message(what) + "\n");
  process.exit(inCI() ? 1 : SKIP);
}

export function require(available, what) {
  if (!available) missing(what);
}

// For a part of a test: returns available; when false, prints the reason, or ends the test with
// exit 1 in CI.
export function check(available, what) {
  if (available) return true;
  process.stderr.write(message(`${what}: part of the test not run`) + "\n");
  if (inCI()) process.exit(1);
  return false;
}

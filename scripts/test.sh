#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the main build, then the test suites again
# under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer included), the thread paths under
# ThreadSanitizer, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
scripts/setup.sh

# CI (CI=true, as `.ci/run` on the CI machine): a test that skips for a missing prerequisite fails
# instead, naming it (tests/harness/Prerequisites.h and its shell, Python and CMake kin).
. tests/harness/prerequisites.sh
# In CI, compiler warnings are errors too (outside the game layer: cmake/Warnings.cmake).
werror=OFF
if prerequisites_in_ci; then
  werror=ON
  echo "test: CI mode: every test must run (a skip fails), warnings are errors"
fi

# ctest_run DIR ARGS...: CTest in DIR, then the list of tests that did not run with their reasons
# (in CI any of them fails the run).
ctest_run() {
  dir=$1
  shift
  junit="$root/$dir/ctest-results.xml"
  rm -f "$junit"
  status=0
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --output-junit "$junit" "$@" || status=$?
  /usr/bin/python3 tests/harness/report_skips.py "$junit" || status=1
  return $status
}

echo "== build"
scripts/build.sh -DTOVANELLE_WERROR=$werror
echo "== tests"
ctest_run build --timeout 900

echo "== sanitizer build (tests only)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVANELLE_ASAN=ON -DTOVANELLE_BENCH=OFF \
  -DTOVANELLE_WERROR=$werror
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest_run build-asan --timeout 1800 -LE "no-sanitizer|slow"

echo "== thread-sanitizer build (where host and worker threads meet the main thread)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANELLE_TSAN=ON -DTOVANELLE_BENCH=OFF \
  -DTOVANELLE_WERROR=$werror
cmake --build build-tsan -j"$jobs" --target bridge_jni_tests bridge_host_tests game_tests engine_tests snapshot_tests
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:halt_on_error=1" \
  ctest_run build-tsan --timeout 1800 -R "JniBridge|Unpacker|DesktopHost|GameStart|Splash|Director|RenderTarget|Snapshot|TextureDecode|PngSegments"

if [ -x fuzz/run.sh ]; then
  echo "== fuzzing (short)"
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" fuzz/run.sh
fi
echo "== all tests passed"

#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the main build, then the test suites again
# under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer included), the thread paths under
# ThreadSanitizer, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"

# CI (CI=true, as `.ci/run` on the CI machine): a test that skips for a missing prerequisite fails
# instead, naming it (tests/harness/Prerequisites.h and its shell, Python and CMake kin).
. tests/harness/prerequisites.sh
# In CI, compiler warnings are errors too (cmake/Warnings.cmake), and the
# builds carry line tables (-g1) instead of full debug information: backtraces and sanitizer reports
# keep their function names and lines, and the test files compile in about two thirds of the time.
werror=OFF
debug_info=full
if prerequisites_in_ci; then
  werror=ON
  debug_info=lines
fi
config=(-DTOVANELLE_WERROR=$werror -DTOVANELLE_DEBUG_INFO=$debug_info)

# phase NAME: starts a phase; the summary at the end gives each one's minutes.
phases=()
phase_start=$SECONDS
phase() {
  if [ ${#phases[@]} -gt 0 ]; then phases[-1]="${phases[-1]} $((SECONDS - phase_start))"; fi
  phase_start=$SECONDS
  phases+=("$1")
  echo "== $1"
}
summary() {
  [ ${#phases[@]} -gt 0 ] || return 0
  phases[-1]="${phases[-1]} $((SECONDS - phase_start))"
  echo "== time per phase (total $((SECONDS / 60)) min $((SECONDS % 60)) s)"
  for p in "${phases[@]}"; do
    s=${p##* }
    printf '  %-70s %3d min %02d s\n' "${p% *}" $((s / 60)) $((s % 60))
  done
}

# ctest_run DIR ARGS...: CTest in DIR, then the list of tests that did not run with their reasons
# (in CI any of them fails the run).
ctest_run() {
  dir=$1
  shift
  junit="$root/$dir/ctest-results.xml"
  rm -f "$junit"
  status=0
  # The main build's measured test times order a sanitizer build's first run: longest first.
  costs="Testing/Temporary/CTestCostData.txt"
  if [ "$dir" != build ] && [ -f "build/$costs" ] && [ ! -f "$dir/$costs" ]; then
    mkdir -p "$dir/Testing/Temporary" && cp "build/$costs" "$dir/$costs"
  fi
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --output-junit "$junit" "$@" || status=$?
  /usr/bin/python3 tests/harness/report_skips.py "$junit" || status=1
  return $status
}

trap summary EXIT
phase "setup"
scripts/setup.sh
scripts/check-format.sh
if prerequisites_in_ci; then echo "test: CI mode: every test must run (a skip fails), warnings are errors"; fi
phase "build"
scripts/build.sh "${config[@]}"
phase "tests (the browser version's too: ctest -L web builds it in build/web first)"
ctest_run build --timeout 900

phase "sanitizer build (tests only)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVANELLE_ASAN=ON -DTOVANELLE_BENCH=OFF -DTOVANELLE_WEB=OFF \
  "${config[@]}"
cmake --build build-asan -j"$jobs"
phase "sanitizer tests"
# intercept_tls_get_addr=0: GCC 12's runtime takes a dynamic TLS block that happens to start 16 bytes
# past a page boundary for an old glibc's block with a header, reads two words before it as a range,
# and its leak checker's tracer then dies on exit ("Tracer caught signal 11") after a passing test.
# The game's threads keep nothing they own only in dynamic TLS, so the leak check loses nothing.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest_run build-asan --timeout 1800 -LE "no-sanitizer|slow"

phase "thread-sanitizer build (where host and worker threads meet the main thread)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANELLE_TSAN=ON -DTOVANELLE_BENCH=OFF -DTOVANELLE_WEB=OFF \
  "${config[@]}"
cmake --build build-tsan -j"$jobs" --target bridge_jni_tests bridge_host_tests game_tests engine_tests snapshot_tests
phase "thread-sanitizer tests"
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:halt_on_error=1" \
  ctest_run build-tsan --timeout 1800 \
    -R "JniBridge|Unpacker|DesktopHost|GameStart|Splash|Director|RenderTarget|Snapshot|TextureDecode|PngSegments|AudioOpening|RenderWork"

phase "arm64 cross-build and the engine's and game's suites under qemu-user"
scripts/setup.sh --arm64
JOBS="$jobs" scripts/test-arm64.sh

if [ -x fuzz/run.sh ]; then
  phase "fuzzing (short; the targets side by side)"
  # Built with clang: its warnings are errors in CI too.
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" FUZZ_PARALLEL="${FUZZ_PARALLEL:-1}" FUZZ_BUILD_JOBS="$jobs" \
    FUZZ_CMAKE_ARGS="-DTOVANELLE_WERROR=$werror" fuzz/run.sh
fi
echo "== all tests passed"

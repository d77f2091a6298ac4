#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the main build, then the test suites again
# under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer included), the thread paths under
# ThreadSanitizer, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
scripts/setup.sh

echo "== build"
scripts/build.sh
echo "== tests (the browser version's too: ctest -L web builds it in build/web first)"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 900

echo "== sanitizer build (tests only)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVANELLE_ASAN=ON -DTOVANELLE_BENCH=OFF -DTOVANELLE_WEB=OFF
cmake --build build-asan -j"$jobs"
# intercept_tls_get_addr=0: GCC 12's runtime takes a dynamic TLS block that happens to start 16 bytes
# past a page boundary for an old glibc's block with a header, reads two words before it as a range,
# and its leak checker's tracer then dies on exit ("Tracer caught signal 11") after a passing test.
# The game's threads keep nothing they own only in dynamic TLS, so the leak check loses nothing.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 1800 -LE "no-sanitizer|slow"

echo "== thread-sanitizer build (where host and worker threads meet the main thread)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANELLE_TSAN=ON -DTOVANELLE_BENCH=OFF -DTOVANELLE_WEB=OFF
cmake --build build-tsan -j"$jobs" --target bridge_jni_tests bridge_host_tests game_tests engine_tests snapshot_tests
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:halt_on_error=1" \
  ctest --test-dir build-tsan -j"$jobs" --output-on-failure --timeout 1800 \
  -R "JniBridge|Unpacker|DesktopHost|GameStart|Splash|Director|RenderTarget|Snapshot|TextureDecode|PngSegments|AudioOpening|RenderWork"

if [ -x fuzz/run.sh ]; then
  echo "== fuzzing (short)"
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" fuzz/run.sh
fi
echo "== all tests passed"

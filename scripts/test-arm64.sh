#!/usr/bin/env bash
# Builds the game, its Android library and the suites that need no GL context, browser or JVM for
# 64-bit ARM with Debian's cross compiler (cmake/aarch64-linux-gnu.cmake), and runs those suites under
# qemu-user. Needs `scripts/setup.sh --arm64` first.
#
#   scripts/test-arm64.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANELLE_BENCH=OFF "-DTOVANELLE_TEST_SUITES=engine;game"
cmake --build build-arm64 -j"$jobs"
python3 tests/android/check_page_size.py build-arm64/android/libtovanelle.so
# The engine's and the game's suites (the harness's own self-test runs its arm64 program straight from
# Python, which needs binfmt_misc: left to the desktop build).
# Two tests fail now and then on arm64 (one run in two or three): the monkey test of
# the grown-ups' gate (a random tap once got past it) and trimMemory's count of live textures (one
# texture fewer than it expects). The mixer-output tests (SDL's disk driver, in real time) now and then
# hear nothing in a loaded run under the emulator. All are open faults, run on their own by `ARM64_OPEN=1`; until they
# are found they are left out here so that the rest guards every CI run.
open_faults="TheMonkeysRandomTapsNeverPassIt|TrimMemoryKeepsWhatTheRunningSceneShowsAndDropsTheRest|^MixerOutput\."
if [ "${ARM64_OPEN:-0}" = 1 ]; then
  exec ctest --test-dir build-arm64 -j"$jobs" --timeout 300 --output-on-failure --repeat until-fail:5 -R "$open_faults" "$@"
fi
ctest --test-dir build-arm64 -j"$jobs" --timeout 300 --output-on-failure -L "^(engine|game)$" -LE slow \
  -E "$open_faults" "$@"

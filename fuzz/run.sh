#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs each one for a while on a copy of its seed corpus.
#
#   fuzz/run.sh [seconds-per-target] [target...]
#
# Seconds come from the first argument, else from FUZZ_SECONDS, else 60; targets default to all of
# fuzz_plist, fuzz_skeleton, fuzz_atlas and fuzz_png. Targets run one after another unless FUZZ_PARALLEL=1. Exit status is non-zero when a target found a crash,
# a hang or a sanitizer report; the reproducer is left in the build folder's fuzz/artifacts/.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-${FUZZ_SECONDS:-60}}
[ $# -gt 0 ] && shift
targets=${*:-fuzz_plist fuzz_skeleton fuzz_atlas fuzz_png}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-8}

case $seconds in
  ''|*[!0-9]*) echo "seconds must be a whole number: $seconds" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVANELLE_FUZZ=ON -DTOVANELLE_TESTS=OFF -DTOVANELLE_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

out="$build/fuzz"
mkdir -p "$out/artifacts"
status=0
pids=""
run_one() {
  t=$1
  seed="$here/corpus/${t#fuzz_}"
  work="$out/corpus-${t#fuzz_}"
  mkdir -p "$work"
  cp -n "$seed"/* "$work"/ 2>/dev/null || true
  "$out/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$out/artifacts/$t-" -print_final_stats=1 "$work" >"$out/$t.log" 2>&1
}
for t in $targets; do
  if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
    run_one "$t" &
    pids="$pids $!"
  else
    if run_one "$t"; then echo "$t: ok"; else echo "$t: FAILED (see $out/$t.log)"; status=1; fi
    grep -E "stat::number_of_executed_units" "$out/$t.log" || true
  fi
done
if [ -n "$pids" ]; then
  set -- $targets
  for pid in $pids; do
    t=$1; shift
    if wait "$pid"; then echo "$t: ok"; else echo "$t: FAILED (see $out/$t.log)"; status=1; fi
    grep -E "stat::number_of_executed_units" "$out/$t.log" || true
  done
fi
exit $status

#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer with
# float-cast-overflow), runs every committed input of each target's corpus once (the seeds and the
# inputs of crashes already fixed: a regression run whose verdict is the same on every run), then
# fuzzes each target for a while on a copy of its corpus.
#
#   fuzz/run.sh [seconds-per-target] [target...]
#
# Seconds come from the first argument, else from FUZZ_SECONDS, else 60 (0: the regression run only);
# targets default to all of fuzz_plist, fuzz_skeleton, fuzz_atlas, fuzz_png, fuzz_jpeg, fuzz_settings,
# fuzz_zipdir and fuzz_skeleton_large. Targets fuzz one after
# another unless FUZZ_PARALLEL=1. FUZZ_SEED fixes the fuzzing's random seed (printed either way).
# FUZZ_CMAKE_ARGS adds options to the build's configuration (scripts/test.sh passes CI's
# warnings-as-errors setting).
#
# Exit status is non-zero when a committed input fails, or when the fuzzing found a crash, a hang, a
# leak or a sanitizer report. Either way the input is named and printed with the command that
# reproduces it; one the fuzzing found is saved under the build folder's fuzz/artifacts/ (once fixed,
# commit it into fuzz/corpus/<reader>/ as crash-<what>.<ext>, so that every later run checks it).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-${FUZZ_SECONDS:-60}}
[ $# -gt 0 ] && shift
targets=${*:-fuzz_plist fuzz_skeleton fuzz_atlas fuzz_png fuzz_jpeg fuzz_settings fuzz_zipdir fuzz_skeleton_large}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-4}

case $seconds in
  ''|*[!0-9]*) echo "seconds must be a whole number: $seconds" >&2; exit 2 ;;
esac

# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVANELLE_FUZZ=ON -DTOVANELLE_TESTS=OFF -DTOVANELLE_BENCH=OFF ${FUZZ_CMAKE_ARGS:-} >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

out="$build/fuzz"
mkdir -p "$out/artifacts"
options="-timeout=10 -rss_limit_mb=2048 -max_len=65536"
status=0

# The reproduction command of one input.
repro() {
  echo "  reproduce with: $out/$1 $options $2"
}

# 1. Every committed input, once each.
for t in $targets; do
  seed="$here/corpus/${t#fuzz_}"
  failed=""
  for input in "$seed"/*; do
    [ -f "$input" ] || continue
    # shellcheck disable=SC2086
    if ! "$out/$t" $options "$input" >"$out/$t.regression.log" 2>&1; then
      failed="$failed $input"
      echo "$t: FAILED on the committed input $input"
      grep -E "ERROR|runtime error|SUMMARY" "$out/$t.regression.log" | head -3 | sed 's/^/  /'
      repro "$t" "$input"
    fi
  done
  if [ -z "$failed" ]; then
    echo "$t: every committed input passes ($(find "$seed" -maxdepth 1 -type f | wc -l) inputs)"
  else
    status=1
  fi
done
if [ "$status" != 0 ]; then
  echo "fuzzing: a committed input fails: no timed fuzzing until it passes"
  exit $status
fi
[ "$seconds" = 0 ] && exit 0

# 2. The timed fuzzing, on a copy of the corpus (what it finds stays in the build folder).
fuzz_seed=${FUZZ_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
echo "fuzzing each target for $seconds s (seed $fuzz_seed)"
run_one() {
  t=$1
  work="$out/corpus-${t#fuzz_}"
  mkdir -p "$work"
  cp -n "$here/corpus/${t#fuzz_}"/* "$work"/ 2>/dev/null || true
  rm -f "$out/artifacts/$t-"*
  # shellcheck disable=SC2086
  "$out/$t" -max_total_time="$seconds" -seed="$fuzz_seed" $options \
    -artifact_prefix="$out/artifacts/$t-" -print_final_stats=1 "$work" >"$out/$t.log" 2>&1
}
report() {
  t=$1
  if [ "$2" = 0 ]; then
    echo "$t: ok"
  else
    status=1
    echo "$t: FAILED (the whole log: $out/$t.log)"
    grep -E "ERROR|runtime error|SUMMARY" "$out/$t.log" | head -3 | sed 's/^/  /'
    found=0
    for input in "$out/artifacts/$t-"*; do
      [ -f "$input" ] || continue
      found=1
      echo "  the input is saved as $input"
      repro "$t" "$input"
    done
    [ "$found" = 1 ] || echo "  (no input was saved: see the log)"
  fi
  grep -E "stat::number_of_executed_units" "$out/$t.log" | sed 's/^/  /' || true
}
pids=""
for t in $targets; do
  if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
    run_one "$t" &
    pids="$pids $!"
  else
    rc=0
    run_one "$t" || rc=$?
    report "$t" "$rc"
  fi
done
if [ -n "$pids" ]; then
  set -- $targets
  for pid in $pids; do
    t=$1; shift
    rc=0
    wait "$pid" || rc=$?
    report "$t" "$rc"
  done
fi
exit $status

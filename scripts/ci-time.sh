#!/usr/bin/env bash
# Times CI as a small CI machine runs it: a fresh clone of the committed HEAD, two cores, no compiler
# cache, CI=true, JOBS=2. Prints the time of each phase (from scripts/test.sh), the wall time and the
# process's user + system CPU time (steadier than the wall time on a machine others share).
#
#   scripts/ci-time.sh [CORES] [WORKDIR]
#
# CORES is a taskset list (default 0,1); WORKDIR (default a new temporary folder) receives the clone
# and the log, ci-time.log. The budget is 45 minutes.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cores="${1:-0,1}"
work="${2:-$(mktemp -d "${TMPDIR:-/tmp}/tovanelle-ci-time.XXXXXX")}"
mkdir -p "$work"
rm -rf "$work/repo"
git clone -q "$here" "$work/repo"
# CI finds the shared project folder beside its clone, as a worktree has it beside itself.
if [ -d "$here/../shared" ]; then
  rm -rf "$work/shared"
  cp -r "$here/../shared" "$work/shared"
fi
echo "ci-time: $(git -C "$work/repo" log -1 --format='%h %s' | cut -c1-100)"
echo "ci-time: cores $cores, clone in $work/repo, log in $work/ci-time.log"
start=$SECONDS
status=0
(cd "$work/repo" && CI=true JOBS=2 CCACHE_DISABLE=1 taskset -c "$cores" bash .ci/run) >"$work/ci-time.log" 2>&1 ||
  status=$?
wall=$((SECONDS - start))
sed -n '/^== time per phase/,$p' "$work/ci-time.log" | grep -v "^== all tests passed" || true
# The second line of `times` (run in this shell, not a subshell): the CPU time of the finished
# children, that is the whole run.
times >"$work/times.txt"
read -r user sys < <(sed -n 2p "$work/times.txt")
echo "ci-time: exit status $status, wall $((wall / 60)) min $((wall % 60)) s (budget 45 min), CPU user $user, system $sys"
exit $status

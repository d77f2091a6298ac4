#!/usr/bin/env bash
# Plants each fault of tests/faults/faults.txt, one at a time, in a scratch copy of the tree (the working
# tree as it is, committed or not; never the tree itself), builds it, runs the suites the fault names
# and prints caught or survived for each, then the survival rate and the time the run took.
#
#   scripts/plant-faults.sh                 every fault (first a run of the named suites without one)
#   scripts/plant-faults.sh NAME...         only these faults
#   scripts/plant-faults.sh --dry           only check that every fault still applies to the code
#   scripts/plant-faults.sh --no-baseline   skip the run without a fault
#   scripts/plant-faults.sh --skip '^web-'  leave out the faults whose names match (here the browser's)
#
# The scratch copy and its build are kept in build-faults/ (FAULTS_DIR), so a second run only rebuilds
# what changed; each fault's build and test output is in build-faults/logs/NAME.log. JOBS (default 4)
# is passed to the build and to CTest. Exits non-zero when a fault survives that is not listed as
# expected to, or when a fault no longer applies. Not part of CI: a full run takes a while.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-}"
exec /usr/bin/python3 scripts/plant_faults.py "$@"

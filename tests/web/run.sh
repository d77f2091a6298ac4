#!/bin/sh
# Runs one browser test for CTest: `run.sh build` builds the browser version, `run.sh NAME ARGS...`
# runs tests/web/NAME.mjs with node. A missing compiler, node or browser fails in CI (CI installs
# them all: a missing one is a broken set-up) and skips elsewhere (exit 77), naming what is missing.
here="$(cd "$(dirname "$0")" && pwd)"
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  case "${CI:-}" in
    ""|false|0) echo "SKIPPED: $1 not found: $2"; exit 77 ;;
    *) echo "FAILED: $1 not found: $2 (scripts/setup.sh installs it)"; exit 1 ;;
  esac
}
test="$1"
shift
if [ "$test" = build ]; then
  need emcc "install the Debian package emscripten"
  need node "install the Debian package nodejs"
  exec "$here/../../scripts/build-web.sh"
fi
need node "install the Debian package nodejs"
exec node "$here/$test.mjs" "$@"

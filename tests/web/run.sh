#!/bin/sh
# Runs one browser test for CTest: `run.sh build` builds the browser version, `run.sh NAME ARGS...`
# runs tests/web/NAME.mjs with node. A missing compiler, node or browser fails in CI (CI installs
# them all: a missing one is a broken set-up) and skips elsewhere (exit 77), naming what is missing
# (tests/harness/prerequisites.sh and .mjs).
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../harness/prerequisites.sh"
test="$1"
shift
if [ "$test" = build ]; then
  require_command emcc "emcc (package emscripten)"
  require_command node "node (package nodejs)"
  exec "$here/../../scripts/build-web.sh" "$@"
fi
require_command node "node (package nodejs)"
exec node "$here/$test.mjs" "$@"

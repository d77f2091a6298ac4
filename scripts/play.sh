#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to the launcher.
#   scripts/play.sh --web [--port N]   builds the browser version instead and serves it on this machine
#                                      (127.0.0.1) for a browser to open; Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ "${1:-}" = "--web" ]; then
  shift
  port=8080
  if [ "${1:-}" = "--port" ] && [ -n "${2:-}" ]; then port="$2"; shift 2; fi
  scripts/build-web.sh
  echo "play.sh: open the address below in a browser (on a phone: the same Wi-Fi is not enough, the server"
  echo "         listens on this machine only; use a browser here, or its phone-sized device view)"
  exec node host/web/serve.mjs build-web/site --port "$port"
fi
scripts/build.sh
exec build/host/desktop/tovanelle "$@"

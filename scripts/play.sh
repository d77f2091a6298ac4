#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/host/desktop/tovanelle "$@"

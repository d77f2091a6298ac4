#!/usr/bin/env bash
# Builds the browser version with Debian's Emscripten in build-web/ (or $WEB_BUILD_DIR): the page, the
# game's WebAssembly and the resource bundle end up in its site/ folder (served by scripts/play.sh --web).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
for tool in emcmake emcc; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "build-web: $tool not found: install the Debian package emscripten (scripts/setup.sh does)" >&2
    exit 1
  fi
done
# emcc's optimising steps run acorn, which Debian's node-acorn puts here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Emscripten builds the system libraries it lacks into its cache on first use; a user who cannot
# write the system's cache gets one of their own.
if [ -z "${EM_CACHE:-}" ] && [ ! -w "$(em-config CACHE 2>/dev/null || echo /nonexistent)" ]; then
  export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/tovanelle-emscripten"
  if [ ! -d "$EM_CACHE" ]; then
    mkdir -p "$EM_CACHE"
    cp -a "$(em-config CACHE)/." "$EM_CACHE/"
  fi
fi
dir="${WEB_BUILD_DIR:-build-web}"
emcmake cmake -S host/web -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$dir" -j"$jobs"

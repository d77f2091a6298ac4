#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its asset generator need (scripts/packages.txt).
# With --arm64, also the arm64 -dev packages of the cross-build (scripts/packages-arm64.txt), after
# adding the arm64 architecture to dpkg.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lists=("$here/packages.txt")
if [ "${1:-}" = "--arm64" ]; then
  lists+=("$here/packages-arm64.txt")
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    if [ "$(id -u)" -ne 0 ]; then sudo dpkg --add-architecture arm64; else dpkg --add-architecture arm64; fi
  fi
fi
mapfile -t packages < <(cat "${lists[@]}" | grep -v '^\s*#' | grep -v '^\s*$')
# The browser tests' and benchmarks' node packages (package.json, pinned by package-lock.json): from
# the npm registry, no browser download (they drive Debian's chromium).
node_packages() {
  command -v npm >/dev/null 2>&1 || return 0
  if [ ! -f "$here/../node_modules/.package-lock.json" ] \
     || [ "$here/../package-lock.json" -nt "$here/../node_modules/.package-lock.json" ]; then
    echo "setup: installing the node packages of package-lock.json"
    (cd "$here/.." && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts)
  fi
}
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  node_packages
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
node_packages

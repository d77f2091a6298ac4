#!/bin/sh
# The launcher in its window plays cake 1 by itself, with sound (SDL's disk driver), and at every moment
# of the cake its window's GL context is destroyed and made again: every loss is followed by a frame
# drawn in the new context that is not dark, and the cake still ends saved and home.
#   run_launcher_context_loss.sh LAUNCHER OUTDIR
set -u
launcher=$1
out=$2
. "$(dirname "$0")/../harness/prerequisites.sh"
require_command Xvfb "Xvfb (package xvfb)"
require_gl_context
rm -rf "$out"
mkdir -p "$out"

. "$(dirname "$0")/xvfb.sh"
start_xvfb "$out"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    "$launcher" --autoplay 1 --lose-context --cache "$out/cache" --writable "$out/writable" >"$out/launcher.log" 2>&1
code=$?
if [ $code -ne 0 ]; then
    echo "the launcher ended with status $code:"; tail -20 "$out/launcher.log"; exit 1
fi
losses=$(grep -c "^context-loss: " "$out/launcher.log")
if [ "$losses" -lt 10 ]; then
    echo "only $losses context losses:"; grep "^context-loss: " "$out/launcher.log"; exit 1
fi
# Each line: context-loss: MOMENT remade clock MS ms cpu MS ms brightness B
bad=$(awk '/^context-loss: / && ($3 != "remade" || $11 < 20) { print }' "$out/launcher.log")
if [ -n "$bad" ]; then
    echo "a loss the graphics did not come back from:"; echo "$bad"; exit 1
fi
grep -q "autoplay: cake finished, saved and home" "$out/launcher.log" || { echo "the cake did not end"; tail -20 "$out/launcher.log"; exit 1; }
echo "$losses context losses in the window, each drawn again"

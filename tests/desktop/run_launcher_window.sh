#!/bin/sh
# The launcher as a player starts it, in a window on a virtual X display: it unpacks into a fresh
# cache folder, shows the main menu, and ends cleanly (exit status 0, so no leak report in a sanitizer
# build) when its window is closed the way a window manager closes it.
#   run_launcher_window.sh LAUNCHER CLOSE_WINDOW OUTDIR
set -u
launcher=$1
closer=$2
out=$3
. "$(dirname "$0")/../harness/prerequisites.sh"
require_command Xvfb "Xvfb (package xvfb)"
require_gl_context
rm -rf "$out"
mkdir -p "$out"

. "$(dirname "$0")/xvfb.sh"
start_xvfb "$out"

"$launcher" --cache "$out/cache" --writable "$out/writable" >"$out/launcher.log" 2>&1 &
lpid=$!
i=0
until grep -q "Screen: Tovanelle : MainScreen" "$out/launcher.log" 2>/dev/null; do
    if ! kill -0 $lpid 2>/dev/null || [ $i -ge 1200 ]; then
        echo "the main menu did not show:"; cat "$out/launcher.log"; kill $lpid 2>/dev/null; exit 1
    fi
    sleep 0.1; i=$((i + 1))
done
# The window is closed as soon as it can be found (the closer says when it finds none).
i=0
until "$closer" Tovanelle 2>/dev/null; do
    if ! kill -0 $lpid 2>/dev/null || [ $i -ge 100 ]; then
        echo "no window to close"; cat "$out/launcher.log"; kill $lpid 2>/dev/null; exit 1
    fi
    sleep 0.1; i=$((i + 1))
done
i=0
while kill -0 $lpid 2>/dev/null && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $lpid 2>/dev/null; then
    echo "still running a minute after its window was closed"; kill $lpid; exit 1
fi
wait $lpid
code=$?
if [ $code -ne 0 ] || grep -q "LeakSanitizer" "$out/launcher.log"; then
    echo "the launcher ended with status $code:"; grep -vE "^(Screen|Vec2|ALSA)" "$out/launcher.log"; exit 1
fi
echo "the launcher showed the main menu and ended cleanly"

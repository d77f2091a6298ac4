#!/bin/sh
# Opens the demo's window on a virtual X display, waits for its first frames, takes a picture of the
# whole screen, resizes it (to the same shape, then to others, which it gives back the design's shape),
# closes the window like a window manager would and checks the program ends cleanly.
#   run_desktop_demo.sh DEMO CLOSE_WINDOW OUTDIR
set -u
demo=$1
closer=$2
out=$3
. "$(dirname "$0")/../harness/prerequisites.sh"
require_command Xvfb "Xvfb (package xvfb)"
require_gl_context
mkdir -p "$out"
rm -f "$out/view.png" "$out/root.png"

. "$(dirname "$0")/xvfb.sh"
start_xvfb "$out"

"$demo" --screenshot "$out/view.png" --frames 20 >"$out/demo.log" 2>&1 &
dpid=$!
i=0
until grep -q "screenshot .* written" "$out/demo.log" 2>/dev/null; do
    if ! kill -0 $dpid 2>/dev/null || [ $i -ge 200 ]; then
        echo "the demo did not show its scene:"; cat "$out/demo.log"; exit 1
    fi
    sleep 0.1; i=$((i + 1))
done
if check_command import "ImageMagick's import (package imagemagick)"; then import -window root "$out/root.png"; fi

# The mouse is the touch: a click on the first button of the strip (once it has scrolled back to its
# left end) reaches the button's listener. Window 576 x 768 shows the 768 x 1024 design at 0.75.
# The demo says nothing when the strip comes to rest, so this wait stands in for it (its scroll back is
# shorter than a second).
sleep 1.2
"$closer" --click Tovanelle 146 663
i=0
until grep -q "Tag : 501" "$out/demo.log" 2>/dev/null; do
    if [ $i -ge 50 ]; then echo "the click did not reach the button:"; cat "$out/demo.log"; kill $dpid; exit 1; fi
    sleep 0.1; i=$((i + 1))
done

# Exact fit: the frame follows the window.
"$closer" --resize Tovanelle 384 512
i=0
until grep -q "frame 384x512" "$out/demo.log" 2>/dev/null; do
    if [ $i -ge 100 ]; then echo "the frame did not follow the window:"; cat "$out/demo.log"; kill $dpid; exit 1; fi
    sleep 0.1; i=$((i + 1))
done
# A little time for the resized frame to reach the screen for the picture, which is kept, not compared.
sleep 0.3
if check_command import "ImageMagick's import (package imagemagick)"; then import -window root "$out/root-resized.png"; fi

# A resize to another shape is given back the design's shape (3:4), the side changed more kept: so
# round buttons stay round. The drawable (the frame) never takes the wrong shape.
reshape() { # WIDTH HEIGHT EXPECTED_FRAME
    if command -v xdotool >/dev/null 2>&1; then
        xdotool search --name '^Tovanelle$' windowsize "$1" "$2" >/dev/null
    else
        "$closer" --resize Tovanelle "$1" "$2"
    fi
    i=0
    until grep -q "frame $3\$" "$out/demo.log" 2>/dev/null; do
        if [ $i -ge 100 ]; then
            echo "a $1x$2 window did not come back to frame $3:"; cat "$out/demo.log"; kill $dpid; exit 1
        fi
        sleep 0.1; i=$((i + 1))
    done
    if grep -q "frame $1x$2\$" "$out/demo.log"; then
        echo "the frame took the shape $1x$2:"; cat "$out/demo.log"; kill $dpid; exit 1
    fi
}
reshape 700 400 700x933
sleep 0.3
if command -v import >/dev/null 2>&1; then import -window root "$out/root-reshaped.png"; fi
reshape 300 600 300x400

"$closer" Tovanelle || { echo "no window to close"; cat "$out/demo.log"; kill $dpid; exit 1; }
i=0
while kill -0 $dpid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $dpid 2>/dev/null; then
    echo "still running after its window was closed"; kill $dpid; exit 1
fi
wait $dpid
code=$?
cat "$out/demo.log"
[ $code -eq 0 ] && grep -q "closed cleanly (0)" "$out/demo.log"

# Sourced by the window tests: starts Xvfb on a display number it picks itself (-displayfd: the server
# takes the first free number under its own lock and writes it back), so tests run side by side never
# share a display, and exports DISPLAY. Stops the server when the script ends.
# $1: the folder for the server's log and the display number.
start_xvfb() {
    local dir=$1
    rm -f "$dir/display"
    Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xpid=$!
    trap 'kill $xpid 2>/dev/null' EXIT
    local i=0
    until [ -s "$dir/display" ]; do
        if ! kill -0 $xpid 2>/dev/null || [ $i -ge 200 ]; then
            echo "Xvfb did not start:"; cat "$dir/xvfb.log"; exit 1
        fi
        sleep 0.1; i=$((i + 1))
    done
    export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
}

#!/usr/bin/env bash
# Retakes docs/window.png: starts the built program under Xvfb with a small window manager
# (openbox) and a fresh settings store, presses "Load Sample/Example Files", answers No to the
# question and photographs the window with its frame and title bar.
# Usage: scripts/screenshot.sh [build-dir]
#   (needs xvfb, xauth, xdotool, x11-utils, imagemagick and openbox: scripts/setup.sh installs them)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
[ -x "$build/slidevane" ] || { echo "build the program first: $build/slidevane" >&2; exit 1; }
for tool in xvfb-run xdotool xwininfo xprop import openbox; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
. "$here/scripts/program-window.sh"

if [ -z "${SLIDEVANE_IN_XVFB:-}" ]; then
    export SLIDEVANE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

work="$(mktemp -d)"
program="" manager=""
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    [ -z "$manager" ] || kill "$manager" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# A settings store of its own, so the first start records the samples and the user's own
# settings (and openbox's) are left alone.
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb

openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
# The manager is ready once it names its check window on the root window.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$manager" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
    sleep 0.1
done

"$build/slidevane" &
program=$!

window="$(program_window)" || exit 1

# The frame: the window's topmost ancestor below the root, once the manager has reparented it.
parent_of() { xwininfo -children -id "$1" | awk '/Parent window id:/ { print $4 }'; }
root="$(xwininfo -root | awk '/Window id:/ { print $4 }')"
frame=""
for _ in $(seq 1 100); do
    up="$window"
    while :; do
        next="$(parent_of "$up")"
        [ -z "$next" ] || [ "$((next))" -eq "$((root))" ] && break
        up="$next"
    done
    [ "$((up))" -ne "$((window))" ] && frame="$up" && break
    sleep 0.1
done
[ -n "$frame" ] || { echo "the window manager did not frame the window" >&2; exit 1; }

# Where the manager placed it: the clicks below are relative to the window.
sleep 1
# "Load Sample/Example Files": 4080, 3240, 3840 x 405 twips, at 15 twips per pixel.
xdotool mousemove --window "$window" 400 230 click 1
sleep 1
# The question box: No.
xdotool key --clearmodifiers Escape
sleep 1
# Leave the pointer off the window, and the focus on it, so no tooltip or box shows.
xdotool mousemove 1020 760
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1

geometry() {
    xwininfo -id "$frame" | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 }
        END { printf "%dx%d+%d+%d", w, h, x, y }'
}
mkdir -p "$here/docs"
import -window root -crop "$(geometry)" +repage "$here/docs/window.png"
echo "wrote $here/docs/window.png ($(geometry))"

#!/usr/bin/env bash
# Retakes docs/window.png: starts the built program under Xvfb with a fresh settings store,
# presses "Load Sample/Example Files", answers No to the question and photographs the window.
# Usage: scripts/screenshot.sh [build-dir]   (needs xvfb, xauth, xdotool and imagemagick)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
[ -x "$build/slidevane" ] || { echo "build the program first: $build/slidevane" >&2; exit 1; }

if [ -z "${SLIDEVANE_IN_XVFB:-}" ]; then
    export SLIDEVANE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

work="$(mktemp -d)"
trap 'kill "$program" 2>/dev/null || true; rm -rf "$work"' EXIT
# A settings store of its own, so the first start records the samples and the user's own
# settings are left alone.
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb

"$build/slidevane" &
program=$!

window=""
for _ in $(seq 1 120); do
    window="$(xdotool search --onlyvisible --name '^Slidevane$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }

xdotool windowmove --sync "$window" 0 0
sleep 1
# "Load Sample/Example Files": 4080, 3240, 3840 x 405 twips, at 15 twips per pixel.
xdotool mousemove --window "$window" 400 230 click 1
sleep 1
# The question box: No.
xdotool key --clearmodifiers Escape
sleep 1
# Leave the pointer off the window so no tooltip shows.
xdotool mousemove 1000 700
sleep 0.5

mkdir -p "$here/docs"
import -window "$window" "$here/docs/window.png"
echo "wrote $here/docs/window.png"

#!/usr/bin/env bash
# Tries the Debian package as a user would, in a throwaway Debian 12 root: installs it with apt
# (which brings LibreOffice and the fonts), starts the installed program under Xvfb, saves the
# two sample decks through its window, then removes the package and checks that nothing of it is
# left. Needs root (debootstrap, chroot, mounts) and a Debian mirror; takes 10 to 20 minutes.
# Usage: scripts/test-package.sh [package.deb]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "test-package: run as root" >&2; exit 2; }
command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >&2
deb="${1:-$("$here/scripts/package.sh" | tail -n 1)}"
mirror="${SLIDEVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

root="$(mktemp -d /var/tmp/slidevane-root-XXXXXX)"
cleanup() {
    for m in dev/shm dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null || true; done
    rm -rf "$root"
}
trap cleanup EXIT

echo "== a fresh Debian 12 root in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "== apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" xvfb xauth xdotool >/dev/null
in_root dpkg -L slidevane | sort > "$root/tmp/installed-files"
grep -qx /usr/bin/slidevane "$root/tmp/installed-files"
grep -qx /usr/share/applications/com.kestrova.Slidevane.desktop "$root/tmp/installed-files"

echo "== the installed program saves the samples"
# The user's choices: "Save each slide ..." into /root/out.
mkdir -p "$root/root/.config" "$root/root/out"
printf '[Slidevane]\nCombo=0\nFolder=/root/out/\n' > "$root/root/.config/Kestrova.conf"
cat > "$root/tmp/drive.sh" <<'DRIVE'
set -eu
slidevane 2>/tmp/slidevane.log &
program=$!
window=""
for _ in $(seq 1 120); do
    window="$(xdotool search --onlyvisible --name '^Slidevane$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
xdotool windowmove --sync "$window" 0 0
sleep 2
# "Load Sample/Example Files" (4080, 3240, 3840 x 405 twips at 15 twips a pixel), then No.
xdotool mousemove --window "$window" 400 229 click 1
sleep 2
xdotool key --clearmodifiers Escape
sleep 1
# "Start Saving" (120, 5520, 7800 x 405 twips).
xdotool mousemove --window "$window" 268 381 click 1
for _ in $(seq 1 120); do
    [ "$(ls /root/out/*.jpg 2>/dev/null | wc -l)" -ge 7 ] && break
    sleep 1
done
sleep 1
for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "window: $(xdotool getwindowname "$w" 2>/dev/null)"
done
kill "$program"
wait "$program" || true
DRIVE
in_root xvfb-run -a -s "-screen 0 1024x768x24" sh /tmp/drive.sh
images="$(ls "$root/root/out" | grep -c '\.jpg$' || true)"
[ "$images" -ge 7 ] || { echo "the program said:"; cat "$root/tmp/slidevane.log"; }
echo "images saved: $images"
[ "$images" -ge 7 ]

echo "== apt remove slidevane"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq slidevane >/dev/null
left=0
while read -r path; do
    if [ -f "$root$path" ] || [ -L "$root$path" ]; then echo "left behind: $path"; left=1; fi
done < "$root/tmp/installed-files"
[ -d "$root/usr/lib/slidevane" ] && { echo "left behind: /usr/lib/slidevane"; left=1; }
[ "$left" -eq 0 ]
echo "package test passed: installed, saved $images images, removed without leftovers"

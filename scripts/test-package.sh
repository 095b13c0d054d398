#!/usr/bin/env bash
# Tries the Debian package as a user would, in a throwaway Debian 12 root: runs lintian on it,
# installs it with apt (which brings LibreOffice and the fonts) and checks that the desktop's
# default application for .pptx, .ppt and .odp is the same as before and that no mailcap rule
# runs it, starts the installed program under Xvfb and saves the two sample decks through its
# window, opens a deck through the desktop entry ("Open With") and saves it, then removes the
# package and checks that nothing of it is left. Needs root (debootstrap, chroot, mounts) and a
# Debian mirror; takes 10 to 20 minutes.
# Usage: scripts/test-package.sh [package.deb]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "test-package: run as root" >&2; exit 2; }
command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >&2
deb="${1:-$("$here/scripts/package.sh" | tail -n 1)}"
mirror="${SLIDEVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

echo "== lintian $(basename "$deb")"
command -v lintian >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends lintian >&2
# Overrides shipped in the package say why each is accepted; anything else fails the test.
lintian --display-info --fail-on error,warning "$deb"
echo "overridden, with the reasons in /usr/share/lintian/overrides/slidevane:"
lintian --show-overrides "$deb" | grep '^O:' || true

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

# The desktop's default application for each deck type, as GLib (file managers) and xdg-open
# find it.
deck_types=(application/vnd.openxmlformats-officedocument.presentationml.presentation
            application/vnd.ms-powerpoint application/vnd.oasis.opendocument.presentation)
defaults() {
    for type in "${deck_types[@]}"; do
        echo "$type: gio: $(in_root gio mime "$type" | head -n 1 | sed 's/.*: //')," \
             "xdg-mime: $(in_root xdg-mime query default "$type")"
    done
}

echo "== the office and the desktop's tools, before the package"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    libreoffice-impress libglib2.0-bin xdg-utils desktop-file-utils mailcap \
    xvfb xauth xdotool x11-utils >/dev/null
defaults | tee "$root/tmp/defaults-before"

echo "== apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >/dev/null
defaults | tee "$root/tmp/defaults-after"
diff -u "$root/tmp/defaults-before" "$root/tmp/defaults-after" ||
    { echo "installing the package changed a default application"; exit 1; }
grep -q libreoffice-impress "$root/tmp/defaults-after" || { echo "the office is not the default"; exit 1; }
# Offered under "Open With" all the same.
for type in "${deck_types[@]}"; do
    # Read whole: grep -q would end the pipe early and gio would die of SIGPIPE.
    offered="$(in_root gio mime "$type")"
    grep -q slidevane.desktop <<<"$offered" || { echo "not offered for $type"; exit 1; }
done
if grep -n slidevane "$root/etc/mailcap"; then echo "a mailcap rule runs slidevane"; exit 1; fi
echo "offered under Open With for the three types; /etc/mailcap names no slidevane"
in_root dpkg -L slidevane | sort > "$root/tmp/installed-files"
grep -qx /usr/bin/slidevane "$root/tmp/installed-files"
grep -qx /usr/share/applications/slidevane.desktop "$root/tmp/installed-files"

echo "== the installed program saves the samples"
# The user's choices: "Save each slide ..." into /root/out.
mkdir -p "$root/root/.config" "$root/root/out"
printf '[Slidevane]\nCombo=0\nFolder=/root/out/\n' > "$root/root/.config/Kestrova.conf"
cp "$here/scripts/program-window.sh" "$root/tmp/"
cat > "$root/tmp/drive.sh" <<'DRIVE'
set -eu
. /tmp/program-window.sh
slidevane 2>/tmp/slidevane.log &
program=$!
window="$(program_window)" || exit 1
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

echo "== Open With: the desktop entry's command opens a deck in the window"
rm -f "$root"/root/out/*.jpg
mkdir -p "$root/root/decks"
cp "$(ls "$root"/usr/lib/slidevane/Samples/*.pptx | head -n 1)" "$root/root/decks/talk.pptx"
cat > "$root/tmp/open-with.sh" <<'DRIVE'
set -eu
. /tmp/program-window.sh
# As a file manager starts it: the entry's Exec line with the chosen file.
gio launch /usr/share/applications/slidevane.desktop /root/decks/talk.pptx
window="$(program_window)" || exit 1
program="$(xdotool getwindowpid "$window")"
echo "command: $(tr '\0' ' ' < "/proc/$program/cmdline")"
xprop -id "$window" WM_CLASS
xdotool windowmove --sync "$window" 0 0
sleep 2
# The deck is in the list when "Start Saving" saves it.
xdotool mousemove --window "$window" 268 381 click 1
for _ in $(seq 1 120); do
    [ -n "$(ls /root/out/talk_Slide*.jpg 2>/dev/null)" ] && break
    sleep 1
done
sleep 2
ls /root/out
kill "$program"
DRIVE
in_root xvfb-run -a -s "-screen 0 1024x768x24" sh /tmp/open-with.sh | tee "$root/tmp/open-with.log"
grep -q 'WM_CLASS(STRING) = "slidevane", "Slidevane"' "$root/tmp/open-with.log" ||
    { echo "the window's class is not the desktop entry's"; exit 1; }
opened="$(ls "$root/root/out" | grep -c '^talk_Slide[0-9]*\.jpg$' || true)"
echo "images of the opened deck: $opened"
[ "$opened" -ge 1 ]

echo "== apt purge slidevane"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq slidevane >/dev/null
left=0
while read -r path; do
    if [ -f "$root$path" ] || [ -L "$root$path" ]; then echo "left behind: $path"; left=1; fi
done < "$root/tmp/installed-files"
[ -d "$root/usr/lib/slidevane" ] && { echo "left behind: /usr/lib/slidevane"; left=1; }
[ "$left" -eq 0 ]
defaults | diff -u "$root/tmp/defaults-before" - || { echo "the defaults changed on removal"; exit 1; }
if grep -n slidevane "$root/etc/mailcap"; then echo "a mailcap rule is left"; exit 1; fi
echo "package test passed: lintian clean, defaults unchanged, saved $images images and the" \
     "opened deck's $opened, removed without leftovers"

#!/usr/bin/env bash
# Installs the build into a throwaway folder and checks the layout: the program folder with the
# program, its libraries, the office module, the pointer files and the samples; the bin link;
# the desktop entry and AppStream metadata, both validated; the icon at every size and as SVG;
# the manual page, copyright, changelog and the mailcap opt-out.
# Usage: tests/check-install.sh BUILD_DIR
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr="$stage/usr"
failed=0
expect() { [ -e "$usr/$1" ] || { echo "missing: /usr/$1"; failed=1; }; }
for f in slidevane libslidevane_common.so libslidevane_platform.so libslidevane_export.so \
         libslidevane_filelist.so libslidevane_mainwindow.so libslidevane_commandline.so \
         libslidevane_office.so \
         HAND-M.CUR drag.ico Samples; do
    expect "lib/slidevane/$f"
done
[ -n "$(ls "$usr/lib/slidevane/Samples/"*.pptx 2>/dev/null)" ] || { echo "no sample decks"; failed=1; }
[ "$(readlink "$usr/bin/slidevane")" = ../lib/slidevane/slidevane ] ||
    { echo "bin/slidevane is not the link to the program"; failed=1; }
for size in 16 24 32 48 64 128 256; do
    expect "share/icons/hicolor/${size}x${size}/apps/com.kestrova.Slidevane.png"
done
expect share/icons/hicolor/scalable/apps/com.kestrova.Slidevane.svg
for f in man/man1/slidevane.1.gz doc/slidevane/copyright doc/slidevane/changelog.Debian.gz \
    doc/slidevane/README.md; do
    expect "share/$f"
done
gzip -t "$usr/share/man/man1/slidevane.1.gz" "$usr/share/doc/slidevane/changelog.Debian.gz" || failed=1
# update-mime makes no mailcap rule of a desktop entry with a packages file of its name.
expect lib/mime/packages/slidevane
entry="$usr/share/applications/slidevane.desktop"
desktop-file-validate "$entry" || failed=1
grep -qx 'Exec=slidevane --add %F' "$entry" || { echo "the entry does not open files"; failed=1; }
grep -qx 'StartupWMClass=Slidevane' "$entry" || { echo "no StartupWMClass"; failed=1; }
appstreamcli validate --no-net "$usr/share/metainfo/com.kestrova.Slidevane.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$usr/share/metainfo/com.kestrova.Slidevane.metainfo.xml"; failed=1; }
# Installed, the program and its module find their libraries without the build folder.
if ldd "$usr/lib/slidevane/slidevane" "$usr/lib/slidevane/libslidevane_office.so" |
    grep -E "not found|$build"; then
    echo "a library is not found from the installed folder"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "install layout: ok"
exit "$failed"

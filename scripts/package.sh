#!/usr/bin/env bash
# Builds the Debian package of Slidevane (Release, stripped) in build-package/ and prints its
# path on the last line. Installs what the build needs first (scripts/setup.sh --run); the
# tests are left out.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-package"
SLIDEVANE_BUILD_TYPE=Release "$here/scripts/setup.sh" --run "$build" >&2
rm -f "$build"/slidevane_*.deb
(cd "$build" && cpack -G DEB -B "$build" >&2)
deb="$(ls "$build"/slidevane_*.deb)"
# CPack adds maintainer scripts that run ldconfig for any library below /usr/lib; the package's
# libraries are private (found through the program's RUNPATH), so it goes without them.
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -R "$deb" "$unpacked/package"
rm -f "$unpacked/package/DEBIAN/postinst" "$unpacked/package/DEBIAN/postrm"
dpkg-deb --root-owner-group -Zxz -b "$unpacked/package" "$deb" >&2
echo "$deb"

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
ls "$build"/slidevane_*.deb

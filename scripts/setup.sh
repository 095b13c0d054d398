#!/usr/bin/env bash
# Installs what Slidevane needs on Debian 12 (only what is missing) and builds it.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev libgl-dev libjpeg62-turbo-dev libtiff-dev libgtest-dev googletest
    libreoffice-impress libreoffice-dev libreoffice-dev-common bubblewrap
    fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2 fonts-dejavu
    fonts-urw-base35 fonts-noto-cjk fonts-symbola
    locales xvfb xauth xdotool x11-utils openbox poppler-utils imagemagick python3-uno
    desktop-file-utils appstream
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${SLIDEVANE_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build"

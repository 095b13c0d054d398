#!/usr/bin/env bash
# Installs what Slidevane needs on Debian 12 (only what is missing) and builds it.
# Usage: scripts/setup.sh [--run] [--target TARGET] [build-dir] [extra cmake arguments...]
#   --run             only what building and running the program needs: no test tools, and the
#                     build leaves the tests out
#   --target TARGET   builds TARGET and what it needs, not everything (repeat it for several)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for_running=0
target=()
while [ $# -gt 0 ]; do
    case "$1" in
        --run) for_running=1; shift ;;
        --target) target+=("$2"); shift 2 ;;
        *) break ;;
    esac
done
build="${1:-$here/build}"
shift || true

# Building and running the program.
run_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libjpeg62-turbo-dev libpng-dev libtiff-dev libfontconfig-dev zlib1g-dev
    libreoffice-impress libreoffice-dev libreoffice-dev-common bubblewrap
    fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2 fonts-dejavu
    fonts-urw-base35 fonts-opensymbol fonts-noto-cjk fonts-symbola
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)
# The tests, the screenshot, the benchmarks, the package checks and the Slurm test; lld links the
# many test programs faster (the build falls back on the default linker without it).
test_packages=(
    clang-format libgtest-dev googletest locales
    xvfb xauth xdotool x11-utils openbox poppler-utils imagemagick python3-uno
    desktop-file-utils appstream lintian debootstrap slurm-wlm munge
    lld
)
packages=("${run_packages[@]}")
[ "$for_running" -eq 1 ] || packages+=("${test_packages[@]}")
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

tests=ON
[ "$for_running" -eq 0 ] || tests=OFF
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${SLIDEVANE_BUILD_TYPE:-RelWithDebInfo}" \
    -DSLIDEVANE_TESTS="$tests" "$@"
if ((${#target[@]})); then
    cmake --build "$build" --target "${target[@]}"
else
    cmake --build "$build"
fi

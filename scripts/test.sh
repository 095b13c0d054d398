#!/usr/bin/env bash
# Installs what is missing, builds Slidevane, checks the formatting and runs the whole test suite,
# then runs it once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

"$here/scripts/setup.sh" "$here/build"
"$here/scripts/check-format.sh"
"$here/scripts/check-include-cycles.sh"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs" -LE 'soak|cluster'
# The soak test (a few hundred decks through the save job, about two minutes) runs once, in the
# normal build; SLIDEVANE_SKIP_SOAK=1 leaves it out.
if [ "${SLIDEVANE_SKIP_SOAK:-0}" != 1 ]; then
    ctest --test-dir "$here/build" --output-on-failure -L soak
fi
# The Slurm job array on this machine alone (starts its own daemons, under a minute), once too.
ctest --test-dir "$here/build" --output-on-failure -L cluster

if [ "${SLIDEVANE_SKIP_SANITIZERS:-0}" != 1 ]; then
    SLIDEVANE_BUILD_TYPE=Debug "$here/scripts/setup.sh" "$here/build-sanitize" -DSLIDEVANE_SANITIZE=ON
    # The office's own libraries are not instrumented; leaks inside them are not ours to fix.
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$here/build-sanitize" --output-on-failure -j "$jobs" -LE 'soak|cluster'
fi

#!/usr/bin/env bash
# Installs what is missing, builds Slidevane, checks the formatting and runs the whole test suite,
# then runs it once more under AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of
# the work done on several threads under ThreadSanitizer. At the end, whatever the outcome, it
# fails when an office or sandbox the run started is still running.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

# Every program the run starts inherits this mark (no test clears the environment), which is
# how the end of the run tells its offices from anyone else's. TMPDIR stays as it is: the decks
# the tests convert with the office are cached there across runs.
SLIDEVANE_TEST_RUN="$(date +%s)-$$-$RANDOM"
export SLIDEVANE_TEST_RUN
finish() {
    local status=$?
    "$here/scripts/check-leftover-offices.sh" "$SLIDEVANE_TEST_RUN" || status=1
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# ctest starts the longest tests first when it knows how long each took, and else in the order
# they are listed, which can leave a long office test running alone at the end. A tree that has no
# times of its own takes those of the normal build's run (the same tests, slower alike).
seed_test_times() {
    local times="$here/build/Testing/Temporary/CTestCostData.txt"
    if [ -f "$times" ] && [ ! -f "$1/Testing/Temporary/CTestCostData.txt" ]; then
        mkdir -p "$1/Testing/Temporary"
        cp "$times" "$1/Testing/Temporary/"
    fi
}

# The builds here are made from scratch on a fresh machine, so they are made for speed: line
# tables only for debugging information (enough for every backtrace and sanitizer report, and far
# less for the compiler to write and the linker to read), and in the two sanitizer builds the
# precompiled headers (the normal build goes without, so that it proves every file includes what
# it uses).
"$here/scripts/setup.sh" "$here/build" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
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
    SLIDEVANE_BUILD_TYPE=Debug "$here/scripts/setup.sh" "$here/build-sanitize" -DSLIDEVANE_SANITIZE=ON \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSLIDEVANE_PRECOMPILED_HEADERS=ON
    seed_test_times "$here/build-sanitize"
    # The office's own libraries are not instrumented; leaks inside them are not ours to fix.
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$here/build-sanitize" --output-on-failure -j "$jobs" -LE 'soak|cluster'
fi

# ThreadSanitizer, in a build of its own (it cannot be combined with the other two), over the
# tests of what runs on several threads: the export and platform tests that need no office (the
# worker pool, ordered writes, the scheduler), and the office tests that keep more than one office
# busy (decks loaded ahead, a pool under one memory budget, offices lost and replaced).
# SLIDEVANE_SKIP_TSAN=1 leaves it out.
if [ "${SLIDEVANE_SKIP_TSAN:-0}" != 1 ]; then
    seed_test_times "$here/build-tsan"
    "$here/scripts/test-tsan.sh" "$here/build-tsan"
fi

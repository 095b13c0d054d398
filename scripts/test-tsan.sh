#!/usr/bin/env bash
# Builds the tests of the work done on several threads under ThreadSanitizer and runs them: the
# export and platform tests that need no office (the worker pool, ordered writes, the scheduler)
# and the office tests that keep more than one office busy. Any report fails the run; the
# reports are printed at the end. scripts/test.sh runs it last.
# Usage: scripts/test-tsan.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build-tsan}"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

# The office tests that keep more than one office busy, chosen to stay within a few minutes under
# the sanitizer: decks loaded ahead while another office draws, an office stopped, killed or
# ended by the watchdog while others work, the offices under one memory budget, a job stopped
# half way, an engine abandoned from another thread, many workers writing one job's files. The
# rest of the office tests drive the same code with one office at a time, or again with more
# decks, and are left to the other builds. SLIDEVANE_TSAN_OFFICE_TESTS (a ctest regular
# expression) takes others, e.g. '^Office(PoolJob|Stop|LostDeck|OrderedWrites|Open|
# EngineLifecycle|MemoryLimit|MemoryLimitEngine|KeptProfile)\.' (all of those suites, about
# four times as long).
default_office_tests='^Office(LostDeck\..*|Stop\..*|OrderedWrites\..*|PoolJob\.(AStopped|OfficesTogether).*'
default_office_tests+='|EngineLifecycle\.(AnOfficeThatStops|AnOfficeKilledDuringAFile).*'
default_office_tests+='|Open\.DecksLoadedAhead.*|KeptProfile\.AnAbandonedEngine.*'
# ... and whole suites about loading ahead and sharing work between offices.
default_office_tests+='|(LoadAhead|Prefetch|Scaling|Split)[A-Za-z]*\..*)$'
office_tests="${SLIDEVANE_TSAN_OFFICE_TESTS:-$default_office_tests}"

# GCC 12's ThreadSanitizer knows the address layout of at most 28 random bits of mmap; on a
# kernel that uses more it stops at once ("unexpected memory mapping") unless the build and the
# tests run without address randomisation.
plain=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
    plain=(setarch "$(uname -m)" -R)
fi

# Only the two test programs are built (none of the tests run here starts the program itself),
# for speed: line tables only (enough for the reports) and precompiled headers.
SLIDEVANE_BUILD_TYPE=Debug "${plain[@]}" "$here/scripts/setup.sh" \
    --target export_tests --target platform_tests "$build" -DSLIDEVANE_SANITIZE=thread \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSLIDEVANE_PRECOMPILED_HEADERS=ON

reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
# A report makes the test program exit with 66 at its end; the text goes to one file per process.
export TSAN_OPTIONS="suppressions=$here/tests/tsan.supp log_path=$reports/report second_deadlock_stack=1"
status=0
# The other test programs are not built here: their placeholders are left out by name.
"${plain[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE 'soak|cluster' \
    -E '^Office|_NOT_BUILT$|^Install\.' || status=1
"${plain[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$office_tests" ||
    status=1

shopt -s nullglob
files=("$reports"/report.*)
count=0
if ((${#files[@]})); then
    cat "${files[@]}" >&2
    count="$(cat "${files[@]}" | grep -c '^WARNING: ThreadSanitizer' || true)"
    status=1
fi
echo "ThreadSanitizer: $count reports ($reports)"
exit "$status"

#!/usr/bin/env bash
# Fails when a test run left an office (soffice.bin) or its sandbox (bwrap) running: an office
# must never outlive the program that started it. Names each one (pid, parent, command line),
# then ends it, so that a failed run leaves nothing behind either.
# Usage: scripts/check-leftover-offices.sh MARK [FOLDER...]
#   A process is the run's when its environment holds SLIDEVANE_TEST_RUN=MARK (test.sh exports
#   it, and every program the tests start inherits it), or when its command line or environment
#   names one of the FOLDERs (say a TMPDIR of the run's own, for a caller that sets one).
#   Offices a user runs, or another test run's (even one in the same build folders), carry
#   neither and are left alone.
set -uo pipefail
mark="${1:?usage: check-leftover-offices.sh MARK [FOLDER...]}"
shift
folders=("$@")

# The names the kernel gives them (at most 15 characters).
is_office_name() {
    case "$1" in
        soffice.bin | oosplash | bwrap) return 0 ;;
        *) return 1 ;;
    esac
}

# A file of NUL-separated strings (cmdline, environ) as one line, spaces between.
joined() {
    tr '\0' ' ' 2>/dev/null <"$1"
}

is_the_runs() {
    local pid="$1" text folder
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "SLIDEVANE_TEST_RUN=$mark" && return 0
    text=" $(joined "/proc/$pid/cmdline") $(joined "/proc/$pid/environ") "
    for folder in "${folders[@]}"; do
        [ -n "$folder" ] || continue
        case "$text" in
            *"$folder"/* | *"$folder "*) return 0 ;;
        esac
    done
    return 1
}

leftovers() {
    local entry pid name state
    for entry in /proc/[0-9]*; do
        pid="${entry#/proc/}"
        { read -r name <"$entry/comm"; } 2>/dev/null || continue
        is_office_name "$name" || continue
        # A zombie runs nothing; whoever reaps it is another matter.
        state="$(awk '/^State:/ { print $2 }' "$entry/status" 2>/dev/null)"
        [ -n "$state" ] && [ "$state" != Z ] || continue
        is_the_runs "$pid" && echo "$pid"
    done
}

# An office whose program has just ended is told to end by its death signal; give it a moment.
left=()
for _ in $(seq 30); do
    mapfile -t left < <(leftovers)
    ((${#left[@]})) || exit 0
    sleep 0.5
done

echo "Offices or sandboxes left running by this test run (an office outlived its program):" >&2
for pid in "${left[@]}"; do
    parent="$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)"
    parent_command="$(joined "/proc/${parent:-0}/cmdline")"
    echo "  pid $pid, parent $parent (${parent_command:-?}): $(joined "/proc/$pid/cmdline")" >&2
done
for pid in "${left[@]}"; do
    kill -KILL "$pid" 2>/dev/null
done
echo "They were ended." >&2
exit 1

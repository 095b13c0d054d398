# Shared by the bench scripts: an optimised build of one target in its own build folder
# (BENCH_BUILD_DIR, by default build-bench beside the sources).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BENCH_BUILD_DIR="${BENCH_BUILD_DIR:-$root/build-bench}"

bench_build() {
    local log
    log="$(mktemp)"
    if { [ -f "$BENCH_BUILD_DIR/CMakeCache.txt" ] ||
         cmake -S "$root" -B "$BENCH_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release; } >"$log" 2>&1 &&
       cmake --build "$BENCH_BUILD_DIR" --target "$1" >>"$log" 2>&1; then
        rm -f "$log"
    else
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
}

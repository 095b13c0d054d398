# Sourced, not run: what the scripts that drive the program's window under X share. Plain sh,
# as it also runs inside the package test's Debian root.

# Prints the id of the program's main window once it shows; fails when it has not after a
# minute.
program_window() {
    _window=""
    for _ in $(seq 1 120); do
        _window="$(xdotool search --onlyvisible --name '^Slidevane$' 2>/dev/null | head -n 1 || true)"
        [ -n "$_window" ] && break
        sleep 0.5
    done
    [ -n "$_window" ] || { echo "the window did not appear" >&2; return 1; }
    echo "$_window"
}

# shellcheck shell=bash
# Sourced by the scripts that run the game on a virtual X server (tests/window/*.sh,
# scripts/measure-window.sh, bench/window_bench.sh): a scratch directory in `work`, the
# server, and on exit the game (`pid`, set by the script) and the server ended and the
# directory removed.
#
#   . tests/window/virtual_x.sh
#   start_virtual_x 1024x768 [more Xvfb options] || fail "..."
work="$(mktemp -d)"
xvfb="" pid=""
virtual_x_cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap virtual_x_cleanup EXIT

# The X server picks a free display itself, so that runs side by side never race for
# one. Sets DISPLAY; fails when the server does not come up.
start_virtual_x() {
    local size="$1"
    shift
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || return 1
    DISPLAY=":$(head -1 "$work/display")"
    export DISPLAY
}

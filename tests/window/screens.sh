# shellcheck shell=bash disable=SC2154  # work and pid are the sourcing script's
# Sourced by the window tests: following the game through its screens by the window's
# own trace (ZANDORK_TRACE="$work/window.trace", written at every flip). Needs `pid`
# (the game) and `fail` from the script.

screen_seen() { grep -q "\"screen\":\"$1\"" "$work/window.trace" 2>/dev/null; }
# Waits until the window's trace has shown the screen (the game is slow to get there
# only when the machine is very busy).
wait_screen() {
    for _ in $(seq 1200); do
        screen_seen "$1" && return 0
        screen_seen demo && fail "the title went on to the demo"
        kill -0 "$pid" 2>/dev/null || fail "the game ended before the $1 screen"
        sleep 0.05
    done
    fail "the $1 screen never came"
}
press() { xdotool keydown "$1"; }
release() { xdotool keyup "$1"; }
tap() { press "$1"; sleep 0.1; release "$1"; }
# The title shows no new page until it is left, so it cannot be seen in the trace: a
# key is tapped from the start until the mission banner is shown. The title takes the
# first tap that comes while it waits.
leave_title() {
    for _ in $(seq 300); do
        screen_seen banner && return 0
        tap space
        sleep 0.1
        kill -0 "$pid" 2>/dev/null || fail "the game ended at the title"
    done
    fail "the title was never left"
}
start_mission() {
    leave_title
    wait_screen play
}

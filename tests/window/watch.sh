#!/usr/bin/env bash
# zandork --watch N in a real window on a virtual X server: a kept run (here made from a
# shipped recording) flies its mission again as it was flown, says its time at the end
# and ends the regular way; a mission with no kept run, or none at all, is refused.
# Usage: watch.sh GAME HEADLESS DATA_DIR RECORDING. Skipped (exit 77) without Xvfb.
set -euo pipefail
game="$(realpath "$1")" headless="$(realpath "$2")" data="$(realpath "$3")" rec="$(realpath "$4")"
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
# shellcheck source=virtual_x.sh
. "$(dirname "$0")/virtual_x.sh"  # sets work, removed at the end
fail() { echo "watch: $*"; [ -e "$work/window.log" ] && cat "$work/window.log"; exit 1; }
start_virtual_x 1024x768 || fail "the virtual X server did not start"
cp -r "$data" "$work/data"
mkdir -p "$work/data/runs"
"$headless" --fps 0 --data "$work/data" --mission 1 --replay "$rec" \
    --run-out "$work/data/runs/mission1.run" >/dev/null || fail "no run made of the recording"

watch() {
    (cd "$work/data" && HOME="$work" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
        ZANDORK_SCALE=1 ZANDORK_TRACE="$work/window.trace" timeout 120 "$game" "$@") \
        >"$work/window.log" 2>&1
}
code=0
watch --watch 1 || code=$?
[ "$code" -eq 0 ] || fail "watching ended with $code"
grep -q "Mission 1 won in [0-9]* time points, as kept" "$work/window.log" || fail "no time said"
tail -1 "$work/window.trace" | grep -q '"targetsLeft":0' || fail "the run did not wreck every target"

# Refused before any window opens; without a display the message box is left out too.
code=0
DISPLAY= watch --watch 2 || code=$?
[ "$code" -eq 1 ] && grep -q "no kept run of mission 2" "$work/window.log" ||
    fail "a mission with no kept run was not refused (exit $code)"
code=0
DISPLAY= watch --watch 11 || code=$?
[ "$code" -eq 2 ] || fail "--watch 11 was not refused (exit $code)"
echo "watch: the kept run of mission 1 flew to its win, the others refused"

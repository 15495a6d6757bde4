#!/usr/bin/env bash
# The window's own pages over a game in play, in a real window on a virtual X server:
# F1's help holds the game (no page is flipped while it is open) and a screenshot can
# still be taken of it; Esc lets the game go on; F2's options change the volume, which
# the settings file keeps as one line; the game then ends the regular way.
# Usage: overlays.sh GAME DATA_DIR. Skipped (exit 77) where there is no Xvfb or xdotool.
set -euo pipefail
game="$(realpath "$1")" data="$(realpath "$2")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "no Xvfb or xdotool: skipped"
    exit 77
}
# shellcheck source=virtual_x.sh
. "$(dirname "$0")/virtual_x.sh"  # sets work, removed at the end
fail() { echo "overlays: $*"; [ -e "$work/window.log" ] && cat "$work/window.log"; exit 1; }
start_virtual_x 1024x768 || fail "the virtual X server did not start"
cp -r "$data" "$work/data"
mkdir -p "$work/pictures" "$work/config"

(cd "$work/data" && HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures" \
    SDL_AUDIODRIVER=dummy ZANDORK_SCALE=1 ZANDORK_TRACE="$work/window.trace" exec "$game") \
    >"$work/window.log" 2>&1 &
pid=$!
window="$(timeout 30 xdotool search --sync --onlyvisible --name Kraventolimus | head -1)"
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window"
# shellcheck source=screens.sh
. "$(dirname "$0")/screens.sh"
flips() { wc -l <"$work/window.trace"; }

start_mission
tap F1
sleep 0.5
held=$(flips)
sleep 1
[ "$(flips)" -eq "$held" ] || fail "the game went on under the help page ($held, then $(flips) flips)"
tap F12
sleep 0.5
shots=$(find "$work" -name 'zandork-*.png' | wc -l)
[ "$shots" -ge 1 ] || fail "no screenshot of the help page"
tap Escape
sleep 1
[ "$(flips)" -gt "$held" ] || fail "the game did not go on after the help page"

tap F2
for _ in 1 2 3 4 5 6; do tap Down; done
tap Left
tap Escape
sleep 0.5
grep -qx 'volume = 90' "$work/config/zandork/settings.ini" ||
    fail "the volume was not kept: $(cat "$work/config/zandork/settings.ini" 2>/dev/null)"
[ "$(grep -c . "$work/config/zandork/settings.ini")" -eq 2 ] ||
    fail "more than the volume was written: $(cat "$work/config/zandork/settings.ini")"

kill -TERM "$pid"
code=0
wait "$pid" || code=$?
[ "$code" -eq 0 ] || fail "the game ended with $code"
grep -q "THANKS FOR PLAYING" "$work/window.log" || fail "no farewell: not the regular way"
echo "overlays: help held the game at $held flips, a screenshot of it, the volume kept"

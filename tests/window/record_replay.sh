#!/usr/bin/env bash
# A game played in a real window (keys sent by xdotool to a virtual X server),
# recorded with ZANDORK_RECORD and ended from outside on a chosen screen, must replay
# through zandork-headless to the same end: the window's trace (ZANDORK_TRACE) and the
# replay's trace are the same, flip for flip.
#
# Nothing here waits for a guessed time: each step waits until the window's own trace
# shows the screen it needs, so a quiet machine and a busy one play the same script.
# Where the window ends the game itself (a screen that does not take Esc), the
# recording says at which moment, and the replay ends there too.
#
# Usage: record_replay.sh CASE ZANDORK ZANDORK_HEADLESS ZANDORK_DATA DATA_DIR
#   CASE  title | banner | play | pause | results: SIGTERM on that screen
#         away: the window loses the keyboard in play; nothing moves until Ctrl+C
# Skipped (exit 77) where there is no Xvfb or xdotool.
set -euo pipefail
case="$1"
game="$(realpath "$2")" headless="$(realpath "$3")" tool="$(realpath "$4")" data="$(realpath "$5")"
fixtures="$(cd "$(dirname "$0")/../fixtures/game" && pwd)"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "no Xvfb or xdotool: skipped"
    exit 77
}
[ -d "$data" ] || { echo "no game data in $data: skipped"; exit 77; }

# shellcheck source=virtual_x.sh
. "$(dirname "$0")/virtual_x.sh"
fail() { echo "$case: $*"; for f in "$work"/*.log; do [ -e "$f" ] && { echo "-- $f"; cat "$f"; }; done; exit 1; }
start_virtual_x 1024x768 || fail "the virtual X server did not start"

# Each run starts from the same files: the window's run may write "best".
cp -r "$data" "$work/window-data"
if [ "$case" = results ]; then
    # One bunker straight ahead: held fire wins mission 1 in a few seconds.
    "$tool" mission-compile "$fixtures/win.txt" "$work/window-data/mapl1" >/dev/null
    printf '\001\001\000' >"$work/window-data/cfg"
fi
cp -r "$work/window-data" "$work/replay-data"

(cd "$work/window-data" && HOME="$work" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
    ZANDORK_SCALE=1 ZANDORK_RECORD="$work/keys.txt" ZANDORK_TRACE="$work/window.trace" \
    exec "$game") >"$work/window.log" 2>&1 &
pid=$!
window="$(timeout 30 xdotool search --sync --onlyvisible --name Kraventolimus | head -1)"
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window"

# shellcheck source=screens.sh
. "$(dirname "$0")/screens.sh"
flips() { wc -l <"$work/window.trace"; }

signal=TERM
case "$case" in
    title)
        # At once: the end comes during start-up or while the title waits, and the
        # title takes the Esc the window holds for it.
        ;;
    banner)
        # The banner reads no keys: the window ends the game from outside.
        leave_title
        ;;
    play)
        start_mission
        # Steer with arrows and W/A/S/D, fire, press a key the game does not use, hold
        # two keys on one game key, let go in another order than pressed.
        press Left; sleep 0.4; press space; sleep 0.3; release Left; press w; sleep 0.25
        release space; release w; press q; sleep 0.1; release q
        press d; press Right; sleep 0.3; release d; sleep 0.2; release Right
        for _ in 1 2 3; do press space; sleep 0.07; release space; sleep 0.05; done
        press s; sleep 0.3; release s
        ;;
    pause)
        start_mission
        tap Return
        wait_screen pause
        ;;
    results)
        start_mission
        press space
        wait_screen "mission complete"
        release space
        ;;
    away)
        start_mission
        # Away from the window, emulated time stands still: once the focus has gone,
        # no page is flipped until the player is back. Ctrl+C still ends the game the
        # regular way meanwhile.
        root="$(xdotool search --maxdepth 0 --name '' | head -1)"
        xdotool windowfocus "$root"
        still=0 last=$(flips)
        for _ in $(seq 300); do
            sleep 0.05
            now=$(flips)
            if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0 last=$now; fi
            [ "$still" -ge 20 ] && break
        done
        [ "$still" -ge 20 ] || fail "pages were still flipped 15 s after the window lost the keyboard"
        sleep 2
        [ "$(flips)" = "$last" ] || fail "emulated time went on while the window was away"
        echo "away: no page flipped for 3 s after flip $last"
        signal=INT
        ;;
    *)
        echo "unknown case $case"; exit 2 ;;
esac

kill -"$signal" "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the window run ended with exit code $status"
grep -q 'THANKS FOR PLAYING' "$work/window.log" || fail "the window run ended without its farewell"
ended="$(tail -1 "$work/window.trace" | sed -n 's/.*"screen":"\([^"]*\)".*/\1/p')"
how="by Esc"
grep -q '^#! end' "$work/keys.txt" && how="by the window ($(grep '^#! end' "$work/keys.txt"))"
echo "$case: the game ended on the $ended screen, $how"
[ "$case" = away ] && exit 0

if [ "$case" = results ]; then
    # The results wait for Enter; only the window's own end request ends them.
    [ "$ended" = "mission complete" ] || fail "the game left the results before the signal"
    grep -q '^#! end' "$work/keys.txt" || fail "the recording does not say how the game ended"
fi

(cd "$work/replay-data" && "$headless" --input "$work/keys.txt" --trace "$work/replay.trace") \
    >"$work/replay.log" 2>&1 || fail "the replay failed"
if ! cmp -s "$work/window.trace" "$work/replay.trace"; then
    echo "$case: the replay differs from the game played in the window:"
    diff <(cut -c1-200 "$work/window.trace") <(cut -c1-200 "$work/replay.trace") | head -20
    echo "recording:"; cat "$work/keys.txt"
    exit 1
fi
keys=$(grep -c '^[0-9]' "$work/keys.txt" || true)
echo "$case: $keys key changes over $(flips) flips replayed to the same end"

#!/usr/bin/env bash
# A game played in a real window (keys sent by xdotool to a virtual X server) and
# recorded with ZANDORK_RECORD must replay through zandork-headless to the same end:
# the window's trace (ZANDORK_TRACE) and the replay's trace are the same, flip for flip.
# Skipped (exit 77) where there is no Xvfb or xdotool.
# Usage: record_replay.sh ZANDORK ZANDORK_HEADLESS DATA_DIR
set -euo pipefail
game="$(realpath "$1")" headless="$(realpath "$2")" data="$(realpath "$3")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "no Xvfb or xdotool: skipped"
    exit 77
}
[ -d "$data" ] || { echo "no game data in $data: skipped"; exit 77; }

work="$(mktemp -d)"
display=""
for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"

# Each run starts from the same files: the window's run may write "best".
cp -r "$data" "$work/window-data"
cp -r "$data" "$work/replay-data"

(cd "$work/window-data" && HOME="$work" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
    ZANDORK_SCALE=2 ZANDORK_RECORD="$work/keys.txt" ZANDORK_TRACE="$work/window.trace" \
    exec "$game") >"$work/window.log" 2>&1 &
pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name Kraventolimus | head -1)"
[ -n "$window" ] || { echo "no window appeared:"; cat "$work"/*.log; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1

# Play a little: steer with arrows and W/A/S/D, fire, press a key the game does not
# use, hold two keys on one game key, let go in another order than pressed.
press() { xdotool keydown "$1"; }
release() { xdotool keyup "$1"; }
press Left; sleep 0.4; press space; sleep 0.3; release Left; press w; sleep 0.25
release space; release w; press q; sleep 0.1; release q
press d; press Right; sleep 0.3; release d; sleep 0.2; release Right
for _ in 1 2 3; do press space; sleep 0.07; release space; sleep 0.05; done
press s; sleep 0.3; release s
sleep 0.5

# End the regular way, as a player's Ctrl+C or a session's logout would.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
if [ "$status" -ne 0 ]; then
    echo "the window run ended with exit code $status"; cat "$work/window.log"; exit 1
fi
keys=$(grep -c '^[0-9]' "$work/keys.txt" || true)
if [ "$keys" -lt 10 ]; then
    echo "only $keys key changes were recorded:"; cat "$work/keys.txt"; exit 1
fi

(cd "$work/replay-data" && "$headless" --input "$work/keys.txt" --trace "$work/replay.trace") \
    >"$work/replay.log" 2>&1 || { echo "the replay failed:"; cat "$work/replay.log"; exit 1; }

if ! cmp -s "$work/window.trace" "$work/replay.trace"; then
    echo "the replay differs from the game played in the window:"
    diff <(cut -c1-200 "$work/window.trace") <(cut -c1-200 "$work/replay.trace") | head -20
    echo "recording:"; cat "$work/keys.txt"
    exit 1
fi
echo "$keys key changes over $(wc -l <"$work/window.trace") flips replayed to the same end:"
tail -1 "$work/replay.trace" | cut -c1-160

# Away from the window, emulated time stands still; Ctrl+C still ends the game the
# regular way meanwhile. Emulated time never runs ahead of real time, so the last flip
# comes at least the time away before the signal.
cp -r "$data" "$work/away-data"
start=$(date +%s%N)
(cd "$work/away-data" && HOME="$work" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
    ZANDORK_SCALE=1 ZANDORK_TRACE="$work/away.trace" exec "$game") >"$work/away.log" 2>&1 &
pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name Kraventolimus | head -1)"
[ -n "$window" ] || { echo "no window appeared:"; cat "$work"/*.log; exit 1; }
xdotool windowfocus --sync "$window"
sleep 1
root="$(xdotool search --maxdepth 0 --name '' | head -1)"
xdotool windowfocus "$root"
sleep 3
kill -INT "$pid"
signalled=$(( ($(date +%s%N) - start) / 1000000 ))
status=0
wait "$pid" || status=$?
pid=""
if [ "$status" -ne 0 ]; then
    echo "Ctrl+C while away ended the game with exit code $status"; cat "$work/away.log"; exit 1
fi
last=$(tail -1 "$work/away.trace" | sed -n 's/.*"ms":\([0-9]*\).*/\1/p')
echo "away: last flip at ${last:-none} ms of emulated time, signal after $signalled ms of real time"
if [ -n "$last" ] && [ "$last" -gt $((signalled - 2500)) ]; then
    echo "emulated time went on while the window was away"; exit 1
fi

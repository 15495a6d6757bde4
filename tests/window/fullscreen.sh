#!/usr/bin/env bash
# Alt+Enter on a bare X server, as a kiosk or a session without a desktop runs the game:
# no window manager carries out a request for fullscreen, so the game has to fill the
# screen itself. Entering, the window covers the whole screen and shows the whole
# picture, stretched over all of it; leaving, it is back at its place and size and shows
# the whole picture again. What is shown is read from the screen itself (the dump the
# virtual X server keeps of it), not from the game.
#
# Nothing here waits for a guessed time: each look is repeated until it sees what it
# needs. The game's own screenshot (F12) is the picture the screen must show; it is
# taken just before and just after the screen is read, and only a look at a moment when
# the two are the same counts. The game stands on its pause panel, which does not move
# however long a busy machine takes (the title would go on to the demo).
#
# Usage: fullscreen.sh CASE ZANDORK SCREEN_CHECK DATA_DIR
#   CASE  toggle: started in a window, Alt+Enter in, out and in again
#         start: started in fullscreen (the setting), Alt+Enter out and in again
#   ZANDORK_TEST_PICTURES=dir keeps what the screen showed at each step, as PNGs.
# Skipped (exit 77) where there is no Xvfb or xdotool.
set -euo pipefail
case="$1"
game="$(realpath "$2")" check="$(realpath "$3")" data="$(realpath "$4")"
case "$case" in
    toggle) fullscreen=no ;;
    start) fullscreen=yes ;;
    *) echo "unknown case $case"; exit 2 ;;
esac
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "no Xvfb or xdotool: skipped"
    exit 77
fi
[ -d "$data" ] || { echo "no game data in $data: skipped"; exit 77; }

# shellcheck source=virtual_x.sh
. "$(dirname "$0")/virtual_x.sh"
fail() { echo "$case: $*"; echo "-- the game's output"; cat "$work/game.log"; exit 1; }

screen_w=1024 screen_h=768
mkdir -p "$work/fb" "$work/shots" "$work/config"
start_virtual_x "${screen_w}x${screen_h}" -fbdir "$work/fb" ||
    { echo "the virtual X server did not start"; exit 1; }

cp -r "$data" "$work/data"
# Stretched, the picture covers exactly the window, whatever its size: a look at the
# screen needs nothing but the window's place and size to know where each pixel goes.
(cd "$work/data" && HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/shots" \
    SDL_AUDIODRIVER=dummy ZANDORK_SCALE=2 ZANDORK_SCALING=stretch ZANDORK_FULLSCREEN=$fullscreen \
    ZANDORK_TRACE="$work/window.trace" exec "$game") >"$work/game.log" 2>&1 &
pid=$!
window="$(timeout 30 xdotool search --sync --onlyvisible --name Kraventolimus | head -1)"
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window"
# The pointer, which the server draws into the screen, out of the window's way.
xdotool mousemove --sync 0 0
# shellcheck source=screens.sh
. "$(dirname "$0")/screens.sh"
start_mission
tap Return
wait_screen pause

# The window's place and size as the server has it: "X Y W H".
geometry() {
    xdotool getwindowgeometry --shell "$window" |
        sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' ' | sed 's/ $//'
}
# Takes the game's screenshot; prints the path of its 320 x 200 picture.
screenshot() {
    local before after
    before=$(grep -c 'screenshot saved' "$work/game.log" || true)
    xdotool key F12
    for _ in $(seq 600); do
        after=$(grep -c 'screenshot saved' "$work/game.log" || true)
        [ "$after" -gt "$before" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the game ended"
        sleep 0.05
    done
    [ "$after" -gt "$before" ] || fail "F12 saved no screenshot"
    grep 'screenshot saved' "$work/game.log" | tail -1 | sed 's/.*saved: \(.*\) and .*/\1/'
}
# Waits until the window has the given geometry and the screen shows the game's whole
# picture in it.
shows_whole_picture() {
    local step="$1" want="$2" seen="" said="" status before after
    local until=$((SECONDS + 40))
    while [ "$SECONDS" -lt "$until" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended"
        seen="$(geometry)"
        if [ "$seen" = "$want" ]; then
            before="$(screenshot)"
            cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"
            after="$(screenshot)"
            if cmp -s "$before" "$after"; then
                status=0
                # shellcheck disable=SC2086  # the geometry is four numbers
                said="$("$check" "$work/screen.xwd" "$work/$step.png" $seen "$before")" ||
                    status=$?
                [ -n "${ZANDORK_TEST_PICTURES:-}" ] &&
                    cp "$work/$step.png" "$ZANDORK_TEST_PICTURES/fullscreen-$case-$step.png"
                [ "$status" -eq 2 ] && fail "$said"
                [ "$status" -eq 0 ] && { echo "$step: $said"; return 0; }
            fi
        fi
        sleep 0.1
    done
    [ "$seen" = "$want" ] || fail "$step: the window is at $seen, not at $want"
    fail "$step: ${said:-the picture never stood still}"
}

whole_screen="0 0 $screen_w $screen_h"
if [ "$case" = toggle ]; then
    windowed="$(geometry)"
    read -r _ _ ww wh <<<"$windowed"
    if [ "$ww" -ge "$screen_w" ] || [ "$wh" -ge "$screen_h" ]; then
        fail "the window ($windowed) already fills the screen"
    fi
    shows_whole_picture windowed "$windowed"
    xdotool key alt+Return
else
    # Out of fullscreen, the window is where it would have opened: 640 x 480 at scale 2,
    # in the middle of the screen.
    windowed="$(((screen_w - 640) / 2)) $(((screen_h - 480) / 2)) 640 480"
fi
shows_whole_picture fullscreen "$whole_screen"
xdotool key alt+Return
shows_whole_picture back "$windowed"
# And once more: the way back must not have lost the way in.
xdotool key alt+Return
shows_whole_picture again "$whole_screen"

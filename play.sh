#!/usr/bin/env bash
# Sets up what is missing, builds the game and its data, and starts it.
# Usage: ./play.sh [e|v]     (e: the EGA look, v: the VGA look; default: detected)
#        ./play.sh web       (the game in the browser, served on this machine)
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = web ]; then
    scripts/build-web.sh --no-browser
    port="${ZANDORK_PORT:-8035}"
    echo "Play in your browser: http://127.0.0.1:$port/   (Ctrl+C stops the server)"
    echo "The page in one file, for file://: build-web/site/zandork-single.html"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
fi

scripts/install-deps.sh play
# The same build as ./test.sh's, so that neither redoes the other's work; zandork_game is
# everything `cmake --install build` puts in place.
[ -x build/zandork ] || echo "The first build takes a few minutes; later ones only redo what changed."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The build's progress on one line; the compiler's own lines go to a log, shown when the
# build fails.
log=build/play-build.log
show_progress() {
    local line percent shown=""
    : >"$log"
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] || continue
        percent="${BASH_REMATCH[1]}"
        [ "$percent" = "$shown" ] && continue
        shown="$percent"
        [ -t 1 ] && printf '\rBuilding: %3d%%' "$percent"
    done
    [ -t 1 ] && printf '\r\033[K'
    return 0
}
if ! cmake --build build -j"$(nproc)" --target zandork_game 2>&1 | show_progress; then
    echo "The build failed. Its last lines (all of it: $log):" >&2
    tail -n 25 "$log" >&2
    exit 1
fi
echo "Built."

# "best" lives in a per-user directory so a rebuild never loses a best time.
data="${XDG_DATA_HOME:-$HOME/.local/share}/zandork"
mkdir -p "$data"
for f in build/data/*; do
    name="$(basename "$f")"
    if [ "$name" = "best" ] && [ -e "$data/best" ]; then continue; fi
    cp -f "$f" "$data/$name"
done
settings="${XDG_CONFIG_HOME:-$HOME/.config}/zandork/settings.ini"
cat <<HOW
How to play: any key at the title starts a game. Arrows (or W A S D) steer, Space fires,
Enter pauses (Left and Right set the sound there), Esc quits. Wreck every ground target
of a mission to win it. F1: help; F2: options; Alt+Enter: fullscreen; F12: a screenshot.
Settings: ${settings/#$HOME/\~} (keys, window, sound, pace; README.md lists them all)
Best times: ${data/#$HOME/\~}/best
HOW
cd "$data"
exec "$OLDPWD/build/zandork" "$@"

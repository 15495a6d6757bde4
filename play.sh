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
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zandork_game

# "best" lives in a per-user directory so a rebuild never loses a best time.
data="${XDG_DATA_HOME:-$HOME/.local/share}/zandork"
mkdir -p "$data"
for f in build/data/*; do
    name="$(basename "$f")"
    if [ "$name" = "best" ] && [ -e "$data/best" ]; then continue; fi
    cp -f "$f" "$data/$name"
done
cd "$data"
exec "$OLDPWD/build/zandork" "$@"

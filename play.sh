#!/usr/bin/env bash
# Sets up what is missing, builds the game and its data, and starts it.
# Usage: ./play.sh [e|v]     (e: the EGA look, v: the VGA look; default: detected)
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zandork zandork_assets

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

#!/usr/bin/env bash
# Builds the game for the browser into build-web/site: plain static files for any web
# server (index.html, zandork.js, zandork.wasm), and zandork-single.html, the same page
# in one file that opens from file://. The game's data comes from a native build of the
# data tool.
# Usage: scripts/build-web.sh [--no-browser]   (passed to scripts/install-web-deps.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/install-web-deps.sh "$@"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target zandork_assets zandork-headless
# Optimised links run emscripten's JavaScript optimiser, which needs Debian's modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DZANDORK_NATIVE_DATA="$PWD/build/data" \
    >/dev/null
cmake --build build-web -j"$jobs"

#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten, node and
# chromium, and playwright-core from npm (it drives Debian's chromium; no browser is
# downloaded).
# Usage: scripts/install-web-deps.sh [--no-browser]   (--no-browser: only what builds it)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten nodejs python3)
[ "${1:-}" = "--no-browser" ] || packages+=(chromium)
scripts/install-deps.sh play "${packages[@]}"

if [ "${1:-}" != "--no-browser" ] && [ ! -d tests/web/node_modules/playwright-core ]; then
    (cd tests/web && npm install --no-audit --no-fund --silent)
fi

#!/usr/bin/env bash
# Builds the browser version and runs its tests: the wasm runner against the native one,
# frame for frame, and the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
ctest --test-dir build-web --output-on-failure -j"$(nproc)"

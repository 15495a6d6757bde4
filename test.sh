#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs all tests.
# Usage: ./test.sh [cmake option ...]   (CI adds -DZANDORK_WERROR=ON)
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
# The same build as ./play.sh's: build/, RelWithDebInfo.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

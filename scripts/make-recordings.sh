#!/usr/bin/env bash
# Makes the winning recording of every mission (or of the missions named) and the demo
# again with the autopilot, into assets/recordings/. Run it when a mission's source or
# the game's rules change and scripts/replay-missions.sh says a mission is no longer won.
#
#   scripts/make-recordings.sh [--build DIR] [1 2 ... 10 demo]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ "${1:-}" = "--build" ]; then build=$2; shift 2; fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(1 2 3 4 5 6 7 8 9 10 demo)

cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j4 --target zandork-autopilot zandork_assets >/dev/null
mkdir -p assets/recordings
failed=0
for t in "${targets[@]}"; do
    "$build/zandork-autopilot" --data "$build/data" --out assets/recordings "$t" || failed=1
done
# A new demo is data: the build copies it into the game's directory.
cmake --build "$build" -j4 --target zandork_assets >/dev/null
exit $failed

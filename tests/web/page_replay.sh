#!/usr/bin/env bash
# The page itself, in headless Chromium, plays a mission recording to its win, and its
# pictures after chosen flips equal the native runner's, pixel for pixel.
# Usage: page_replay.sh NATIVE_HEADLESS DATA_DIR SITE_DIR MISSION FLIP...
set -euo pipefail
native="$(realpath "$1")" data="$(realpath "$2")" site="$(realpath "$3")" mission="$4"
shift 4
here="$(cd "$(dirname "$0")" && pwd)"
[ -x /usr/bin/chromium ] && [ -d "$here/node_modules/playwright-core" ] || {
    echo "no chromium or playwright-core (scripts/install-web-deps.sh): skipped"
    exit 77
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shots=() pairs=()
for flip in "$@"; do
    shots+=(--shot "$flip:$work/$flip.png")
    pairs+=("$flip:$work/$flip.png")
done
"$native" --fps 0 --data "$data" --mission "$mission" \
    --replay "$site/recordings/mission$mission.rec" "${shots[@]}" >"$work/native.out"
node "$here/replay_test.mjs" "$site" "$mission" "${pairs[@]}"

#!/usr/bin/env bash
# Replays the winning recording of every mission in the headless runner and fails when
# a mission is no longer won; then checks that the demo still shows the game off.
# A recording made for another version of a mission is named, so that a loss can be
# told from a changed map. scripts/make-recordings.sh makes them anew.
#
#   scripts/replay-missions.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j4 --target zandork-headless zandork_assets zandork_tests >/dev/null
data=$build/data
failed=0
for n in 1 2 3 4 5 6 7 8 9 10; do
    rec=assets/recordings/mission$n.rec
    note=assets/recordings/mission$n.txt
    if [ ! -f "$rec" ]; then
        echo "mission $n: no recording ($rec)"
        failed=1
        continue
    fi
    made_for=$(sed -n "s/^mapl$n-fnv1a64 //p" "$note" 2>/dev/null || true)
    code=0
    out=$("$build/zandork-headless" --fps 0 --data "$data" --mission "$n" --replay "$rec" 2>&1) ||
        code=$?
    result=$(printf '%s\n' "$out" | grep '"replay"' | tail -n 1 || true)
    if [ "$code" -eq 0 ] && printf '%s' "$result" | grep -q '"replay":"won"'; then
        echo "mission $n: won  $result"
    else
        echo "mission $n: NOT WON  ${result:-no result}"
        [ -n "$made_for" ] && echo "  (recorded for mapl$n $made_for; remake: scripts/make-recordings.sh $n)"
        failed=1
    fi
done
echo "demo:"
"$build/zandork_tests" --gtest_brief=1 --gtest_filter='Demo.*' || failed=1
exit $failed

#!/usr/bin/env bash
# Plays the same runs on two builds of the headless runner and fails unless they agree
# to the last byte: the full trace of every flip (emulated time to the microsecond, the
# game state, every pool slot), the speaker as WAV and screenshots along the way. For a
# change that must not change the game (a faster drawing path, a refactoring): build
# the commit before it in a worktree of its own, then
#
#   scripts/compare-traces.sh OLD_BUILD_DIR NEW_BUILD_DIR
#
# The runs: every mission's recording replayed (unpaced, as CI does), the title and
# the demo (unpaced, paced at 35 flips a second, and on an EGA), and the title's
# fades with the intro picture.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
    echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR" >&2
    exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
for b in "$old" "$new"; do
    [ -x "$b/zandork-headless" ] || { echo "$b/zandork-headless: not built" >&2; exit 2; }
    [ -d "$b/data" ] || { echo "$b/data: no game data built there" >&2; exit 2; }
done
if ! diff -r "$old/data" "$new/data" >/dev/null; then
    echo "the two builds' game data differ: their runs cannot be compared" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
demo_flips=$(($(wc -c <"$new/data/demo") + 400))

# name, then the runner's arguments (with @OUT@ for the run's output directory)
runs=()
for n in 1 2 3 4 5 6 7 8 9 10; do
    runs+=("mission$n|--fps 0 --mission $n --replay $PWD/assets/recordings/mission$n.rec")
done
runs+=("demo|--fps 0 --flips $demo_flips")
runs+=("demo-paced|--fps 35 --flips $demo_flips")
runs+=("demo-ega|--fps 0 --ega --flips $demo_flips e")

shots() {
    local out=$1 args=""
    for f in 1 5 20 60 150 300 600 1000 1500 2000 2400; do
        args+=" --shot $f:$out/shot$f.png"
    done
    echo "$args"
}

play() {  # build, name, arguments, output directory
    local build=$1 name=$2 args=$3 out=$4
    mkdir -p "$out/data"
    cp -r "$build/data/." "$out/data/"
    # The runs end as they end (a recording may run out before its mission is won): the
    # exit code is compared, not judged.
    # shellcheck disable=SC2086
    (cd "$out" && "$build/zandork-headless" --data data --trace trace.jsonl \
        --trace-detail full --wav speaker.wav $(shots .) $args >stdout.txt 2>stderr.txt;
     echo $? >exit.txt) || true
    rm -rf "$out/data"
}

failed=0
for run in "${runs[@]}"; do
    name=${run%%|*}
    args=${run#*|}
    play "$old" "$name" "$args" "$work/old/$name"
    play "$new" "$name" "$args" "$work/new/$name"
    lines=$(wc -l <"$work/old/$name/trace.jsonl")
    if diff -r "$work/old/$name" "$work/new/$name" >"$work/$name.diff"; then
        echo "$name: same ($lines flips, exit $(cat "$work/old/$name/exit.txt"))"
    else
        echo "$name: DIFFERENT"
        head -c 2000 "$work/$name.diff"
        echo
        failed=1
    fi
done
exit $failed

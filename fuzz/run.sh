#!/bin/sh
# Runs every fuzz harness for SECONDS each (and at most RUNS inputs, when given),
# starting from seeds made out of the test fixtures by our own tool.
#
#   fuzz/run.sh SECONDS [RUNS]
#
# The seeds are made by zandork-data built here too, or by the one named in the
# environment variable ZANDORK_DATA_TOOL.
#
# Needs clang with libFuzzer. Builds in build-fuzz/ with address and undefined
# behaviour checks; the harnesses' own code and everything they call are instrumented
# for coverage. Findings land in build-fuzz/findings/, new inputs in build-fuzz/corpus/.
set -eu

seconds=${1:?usage: fuzz/run.sh SECONDS [RUNS]}
runs=${2:--1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
# Every fuzz/NAME_fuzz.cpp is a harness: a new one is built, seeded and run here with
# no change to this script.
harnesses=
for source in "$root"/fuzz/*_fuzz.cpp; do harnesses="$harnesses $(basename "$source" .cpp)"; done
# One byte, given as a number.
byte() { printf '%b' "\\$(printf %03o "$1")"; }

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZANDORK_FUZZ=ON -DZANDORK_SDL=OFF \
    -DZANDORK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$root/build-fuzz-configure.log" 2>&1 || { cat "$root/build-fuzz-configure.log"; exit 1; }
tool=${ZANDORK_DATA_TOOL:-}
if [ -n "$tool" ]; then
    # shellcheck disable=SC2086
    cmake --build "$build" -j"$(nproc)" --target $harnesses
else
    # shellcheck disable=SC2086
    cmake --build "$build" -j"$(nproc)" --target $harnesses zandork-data
    tool=$build/zandork-data
fi
# The game's own data, as the harnesses that play the game read it (built with them).
data=$build/data

# Seeds: every data format our fixtures compile to, and the sources themselves.
fixtures=$root/tests/fixtures
seeds=$build/seeds
rm -rf "$seeds"
for h in $harnesses; do mkdir -p "$seeds/$h" "$build/corpus/$h"; done
mkdir -p "$build/findings" "$seeds/work"
for s in "$fixtures"/sprites/*.txt "$fixtures"/missions/*.sprites.txt; do
    [ -f "$s" ] || continue
    name=$(basename "$s" .txt)
    cp "$s" "$seeds/sprite_source_fuzz/$name.txt"
    "$tool" sprite-compile "$s" "$seeds/sprite_bank_fuzz/$name.spr"
done
cp "$fixtures/font/font.txt" "$seeds/font_source_fuzz/"
"$tool" font-compile "$fixtures/font/font.txt" "$seeds/font_fuzz/kravn.fnt"
"$tool" picture-compile "$fixtures/pictures/scene16.png" "$seeds/ilbm_fuzz/scene16.lbm"
"$tool" intro-compile "$fixtures/pictures/title256.png" "$seeds/intro_fuzz/intro.pak" \
    "$seeds/intro_fuzz/intro.dac"
# Mission sources: the game's own and the fixtures'.
for m in "$root"/assets/missions/*.txt "$fixtures"/missions/*.txt; do
    case "$m" in *.sprites.txt) continue ;; esac
    cp "$m" "$seeds/mission_source_fuzz/"
done
for m in "$fixtures"/missions/*.txt; do
    case "$m" in *.sprites.txt) continue ;; esac
    name=$(basename "$m" .txt)
    # A harness input is the size of the blocks bank less one, then the mission file.
    if "$tool" mission-compile "$m" "$seeds/work/$name" 2>/dev/null; then
        { printf '\226'; cat "$seeds/work/$name"; } >"$seeds/mission_fuzz/$name"
        cp "$seeds/work/$name" "$seeds/map_play_fuzz/$name"
    fi
done
rm -rf "$seeds/work"
# The game's small files, and what plays it: the demo, the missions' recordings (the
# first byte picks the mission), the key script of the demo.
cp "$data/cfg" "$seeds/cfg_fuzz/cfg"
printf '\001\012\003' >"$seeds/cfg_fuzz/all"
printf '\003\003\000' >"$seeds/cfg_fuzz/one"
for n in 1 2 3 4 5 6 7 8 9 10; do
    { byte $((n * 25)); byte 1; } >>"$seeds/best_fuzz/best"
done
cp "$data/demo" "$seeds/demo_fuzz/demo"
head -c 300 "$data/demo" >"$seeds/demo_fuzz/short"
for n in 1 2 3 4 5 6 7 8 9 10; do
    rec=$root/assets/recordings/mission$n.rec
    [ -f "$rec" ] || continue
    { byte $((n - 1)); cat "$rec"; } >"$seeds/recording_fuzz/mission$n"
done
for n in 1 2 3 4 5 6 7 8 9 10; do cp "$data/mapl$n" "$seeds/map_play_fuzz/"; done
# Seeds kept with the harnesses.
for h in $harnesses; do
    if [ -d "$root/fuzz/seeds/$h" ]; then cp "$root/fuzz/seeds/$h"/* "$seeds/$h/"; fi
done

# All harnesses at once, one process each.
for h in $harnesses; do
    extra=
    [ -f "$root/fuzz/$h.dict" ] && extra="-dict=$root/fuzz/$h.dict"
    # The game's machine keeps every line the game printed, so a run that reads many
    # refused files grows it on purpose: no leak, but the leak check would rescan the
    # heap after each such input.
    case $h in cfg_fuzz | font_fuzz | ilbm_fuzz | intro_fuzz | sprite_bank_fuzz) extra="$extra -detect_leaks=0" ;; esac
    # shellcheck disable=SC2086
    ( "$build/$h" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$h-" $extra "$build/corpus/$h" "$seeds/$h" \
        >"$build/findings/$h.log" 2>&1
      echo $? >"$build/findings/$h.status" ) &
done
wait

status=0
for h in $harnesses; do
    log=$build/findings/$h.log
    if [ "$(cat "$build/findings/$h.status")" = 0 ]; then
        done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)
        echo "$h: ${done_line:-finished}, no finding"
    else
        echo "$h: FINDING, see $log"
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -n 5
        status=1
    fi
done
exit $status

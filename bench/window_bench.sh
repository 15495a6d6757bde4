#!/usr/bin/env bash
# What the game costs in its window: CPU per second of play and peak memory, at
# 640 x 480 and 960 x 720, under a virtual X server with the sound path running.
#
# Usage: bench/window_bench.sh [seconds] [zandork binary]   (default: 20, build/zandork)
# Environment: BENCH_RUNS (default 1) repeats each size, since other work on the machine
# makes single figures noisy; any ZANDORK_* setting is passed to the game.
#
# Sound: with no sound server under the virtual display, SDL's "dummy" driver takes
# the samples at the card's pace, so the speaker is rendered and queued as with a real
# card. Set SDL_AUDIODRIVER yourself to measure another driver.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
game="$(realpath "${2:-build/zandork}")"
runs="${BENCH_RUNS:-1}"
data="$(realpath "${ZANDORK_DATA:-build/data}")"
settle=2

if ! command -v Xvfb >/dev/null; then
    echo "window_bench: needs Xvfb (scripts/install-deps.sh xvfb)" >&2
    exit 1
fi
[ -x "$game" ] || { echo "window_bench: $game is not built" >&2; exit 1; }
[ -e "$data/cfg" ] || [ -e "$data/mapl1" ] || { echo "window_bench: no game data in $data" >&2; exit 1; }

# shellcheck source=tests/window/virtual_x.sh
. tests/window/virtual_x.sh
start_virtual_x 1280x1024 || { echo "window_bench: the virtual X server did not start" >&2; exit 1; }

ticks_per_s="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

results="$work/results"
: >"$results"
printf '%-10s %-5s %12s %14s %10s\n' size run "cpu % core" "peak RSS MiB" "renderer"
for scale in 2 3; do
    for run in $(seq "$runs"); do
        # A copy of the data, so the benchmark never touches anyone's best times.
        rm -rf "$work/data" && cp -r "$data" "$work/data"
        log="$work/log"
        (cd "$work/data" && SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
            ZANDORK_DATA="$work/data" ZANDORK_SCALE="$scale" ZANDORK_FULLSCREEN=0 \
            XDG_CONFIG_HOME="$work/config" ZANDORK_VERBOSE=1 exec "$game") >"$log" 2>&1 &
        pid=$!
        sleep "$settle"
        start="$(cpu_ticks "$pid")"
        sleep "$seconds"
        end="$(cpu_ticks "$pid")"
        peak="$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"
        kill -TERM "$pid"
        wait "$pid" || true
        pid=""
        renderer="$(sed -n 's/.*picture: \([^ ]*\).*/\1/p' "$log" | head -1)"
        awk -v s="$((320 * scale))x$((240 * scale))" -v r="$run" -v t="$((end - start))" \
            -v hz="$ticks_per_s" -v secs="$seconds" -v kb="$peak" -v how="${renderer:-?}" \
            'BEGIN { printf "%-10s %-5s %12.1f %14.1f %10s\n", s, r, 100 * t / hz / secs, kb / 1024, how }' |
            tee -a "$results"
    done
done
if [ "$runs" -gt 1 ]; then
    # Other work on the machine only ever adds: the least of the runs is the cost itself.
    echo
    printf '%-10s %12s %12s %14s\n' size "least cpu %" "median cpu %" "peak RSS MiB"
    for size in 640x480 960x720; do
        grep "^$size " "$results" | sort -k3 -n | awk -v s="$size" '
            { cpu[NR] = $3; if ($4 > rss) rss = $4 }
            END { printf "%-10s %12.1f %12.1f %14.1f\n", s, cpu[1], cpu[int((NR + 1) / 2)], rss }'
    done
fi

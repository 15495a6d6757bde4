#!/usr/bin/env bash
# What the window costs while it is played, this build against an earlier commit's,
# on one virtual X server: each build is started at 640 x 480 and at 960 x 720, a key
# is pressed at the title, and the game is flown, fired and steered by xdotool key
# events. For each: CPU per second of play (all threads), wake-ups per second (the
# voluntary context switches of all threads), peak memory, and how long the window took
# to show its first picture.
#
# Usage: scripts/measure-window.sh [COMMIT] [SECONDS]
#   COMMIT   the earlier build, by any name git knows (default HEAD: the last commit,
#            without the changes not yet committed)
#   SECONDS  of play measured at each size (default 10)
# Environment: ZANDORK_GAME (default build/zandork) is this build's game, ZANDORK_DATA
# (default the data next to it) the game's data, used by both builds. The earlier commit
# is built once in a git worktree under the temporary directory and kept for the next run.
#
# Sound runs through SDL's "dummy" driver, which takes the samples at the card's pace.
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:-HEAD}"
seconds="${2:-10}"
game="$(realpath "${ZANDORK_GAME:-build/zandork}")"
data="$(realpath "${ZANDORK_DATA:-$(dirname "$game")/data}")"
tmp="${TMPDIR:-/tmp}"

for tool in Xvfb xdotool git cmake; do
    command -v "$tool" >/dev/null || { echo "measure-window: needs $tool" >&2; exit 1; }
done
[ -x "$game" ] || { echo "measure-window: $game is not built" >&2; exit 1; }
[ -e "$data/mapl1" ] || { echo "measure-window: no game data in $data" >&2; exit 1; }

# The earlier build, in a worktree of its own.
sha="$(git rev-parse --verify "$commit^{commit}")"
tree="$tmp/zandork-measure-${sha:0:12}"
if [ ! -x "$tree/build/zandork" ]; then
    [ -d "$tree" ] || git worktree add --detach "$tree" "$sha" >/dev/null
    cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDORK_BENCH=OFF \
        >"$tree/configure.log" 2>&1 || { cat "$tree/configure.log"; exit 1; }
    cmake --build "$tree/build" -j"$(nproc)" --target zandork >"$tree/build.log" 2>&1 ||
        { tail -30 "$tree/build.log"; exit 1; }
fi
before="$tree/build/zandork"

# shellcheck source=tests/window/virtual_x.sh
. tests/window/virtual_x.sh
start_virtual_x 1280x1024 || { echo "measure-window: the virtual X server did not start" >&2; exit 1; }

hz="$(getconf CLK_TCK)"
now_ms() { date +%s%3N; }
# CPU ticks of the whole process, and voluntary context switches of all its threads.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
press() { xdotool keydown "$1"; }
release() { xdotool keyup "$1"; }
tap() { press "$1"; sleep 0.08; release "$1"; }

# One run: prints "cpu% wakeups/s peakMiB window-ms first-picture-ms" for the title and
# for play.
measure() {
    local bin="$1" scale="$2"
    rm -rf "$work/data" "$work/config" && cp -r "$data" "$work/data"
    local started
    started="$(now_ms)"
    (cd "$work/data" && SDL_AUDIODRIVER=dummy ZANDORK_DATA="$work/data" ZANDORK_SCALE="$scale" \
        ZANDORK_FULLSCREEN=0 XDG_CONFIG_HOME="$work/config" HOME="$work" ZANDORK_VERBOSE=1 \
        exec "$bin") >"$work/log" 2>&1 &
    pid=$!
    local window
    window="$(timeout 30 xdotool search --sync --onlyvisible --name Kraventolimus | head -1)"
    local shown=$(($(now_ms) - started))
    xdotool windowfocus --sync "$window"
    sleep 1.5
    # The title, waiting for a key: what the window costs when nothing moves.
    local c0 s0 c1 s1
    c0="$(cpu_ticks "$pid")" s0="$(switches "$pid")"
    sleep 3
    c1="$(cpu_ticks "$pid")" s1="$(switches "$pid")"
    local title
    title="$(awk -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v hz="$hz" \
        'BEGIN { printf "%5.1f %6.0f", 100 * c / hz / 3, s / 3 }')"
    # Into the first mission: its banner, then play.
    for _ in 1 2 3; do tap space; sleep 0.3; done
    sleep 5
    c0="$(cpu_ticks "$pid")" s0="$(switches "$pid")"
    local t0
    t0="$(now_ms)"
    press space
    local end=$((t0 + seconds * 1000)) turn=0
    while [ "$(now_ms)" -lt "$end" ]; do
        case $((turn % 4)) in
            0) press Left; sleep 0.4; release Left ;;
            1) press Up; sleep 0.3; release Up ;;
            2) press Right; sleep 0.4; release Right ;;
            3) release space; sleep 0.05; press space; press Down; sleep 0.2; release Down ;;
        esac
        turn=$((turn + 1))
    done
    release space
    c1="$(cpu_ticks "$pid")" s1="$(switches "$pid")"
    local t1
    t1="$(now_ms)"
    local peak
    peak="$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"
    kill -TERM "$pid"
    wait "$pid" || true
    pid=""
    local first
    first="$(sed -n 's/.*first picture after \([0-9.]*\) ms.*/\1/p' "$work/log" | head -1)"
    awk -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v hz="$hz" -v ms=$((t1 - t0)) -v kb="$peak" \
        -v title="$title" -v shown="$shown" -v first="${first:--}" \
        'BEGIN { printf "%s   %5.1f %6.0f   %7.1f %8d %8s\n", title, 100 * c / hz / (ms / 1000),
                 s / (ms / 1000), kb / 1024, shown, first }'
}

printf '%-8s %-8s  %-12s   %-12s   %7s %8s %8s\n' build size "title cpu%" "play cpu%" "peak" "window" "picture"
printf '%-8s %-8s  %5s %6s   %5s %6s   %7s %8s %8s\n' "" "" core wake/s core wake/s MiB ms ms
for scale in 2 3; do
    size="$((320 * scale))x$((240 * scale))"
    for which in before after; do
        bin="$game"
        [ "$which" = before ] && bin="$before"
        printf '%-8s %-8s  %s\n' "$which" "$size" "$(measure "$bin" "$scale")"
    done
done
echo "(before: ${sha:0:12}; window: ms from start until the window is mapped;"
echo " picture: ms from start to the first picture, as the game reports it)"

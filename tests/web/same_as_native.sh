#!/usr/bin/env bash
# The browser's build of the game plays every frame as the native one: the headless
# runner built for wasm, run under node, replays every mission's winning recording, the
# attract mode with its demo, and a whole game from the title with keys and a pause, and
# its traces (every pool slot, star and changed cell of every flip) are byte for byte the
# native runner's.
# Usage: same_as_native.sh NATIVE_HEADLESS WASM_HEADLESS_JS DATA_DIR
set -euo pipefail
native="$(realpath "$1")" wasm="$(realpath "$2")" data="$(realpath "$3")"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/native-data"
cp -r "$data" "$work/wasm-data"

# Emscripten 3.1.6's output needs node's own fetch out of the way.
wasm_run() { node --no-experimental-fetch "$wasm" "$@"; }

failed=0
same() {
    local name="$1"
    shift
    local n=0 w=0
    (cd "$work/native-data" && "$native" --trace-detail full --trace "$work/$name.native" "$@") \
        >"$work/$name.native.out" 2>&1 || n=$?
    (cd "$work/wasm-data" && wasm_run --trace-detail full --trace "$work/$name.wasm" "$@") \
        >"$work/$name.wasm.out" 2>&1 || w=$?
    if [ "$n" != "$w" ] || ! cmp -s "$work/$name.native" "$work/$name.wasm" ||
        ! cmp -s "$work/$name.native.out" "$work/$name.wasm.out"; then
        echo "$name: the wasm build differs (exit codes $n and $w)"
        diff <(cut -c1-160 "$work/$name.native") <(cut -c1-160 "$work/$name.wasm") | head -6
        diff "$work/$name.native.out" "$work/$name.wasm.out" | head -6
        failed=1
    else
        echo "$name: $(wc -l <"$work/$name.native") flips alike, exit code $n"
    fi
}

for rec in "$root"/assets/recordings/mission*.rec; do
    n="$(basename "$rec" .rec)"
    n="${n#mission}"
    same "mission$n" --fps 0 --mission "$n" --replay "$rec"
done
# No key at the title: the demo flies mission 1, and the title comes back.
same attract --flips 2300
# A game from the title: steer, fire, pause, on the EGA too.
printf '0+1500 fire\n3 none\n60 left+fire\n90 right\n120 up+fire\n150 pause\n150+100 none\n150+600 fire\n150+700 none\n200 down\n260 quit\n' >"$work/keys.txt"
same game-vga --input "$work/keys.txt"
same game-ega --input "$work/keys.txt" --ega
exit $failed

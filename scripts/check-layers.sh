#!/usr/bin/env bash
# Holds every source file to its layer: a file may include only its own layer and the
# layers below it, never one above, and no host another host's folder. Layers, from
# the floor up:
#   files/                        the player's real files (one reader, one writer, locks)
#   machine/                      the modelled PC (it reads and writes through files/)
#   game/                         the game: its state, subsystems, screens and flow
#   kit/                          the host kit: what every host shares
#   hosts/headless/ hosts/sdl/ hosts/web/      the hosts, each on its own
# The build holds the same rule (each layer's library sees only the folders below it);
# this check says it in words, and holds the hosts apart, in the tests and in CI.
# Prints each include that breaks the rule and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    [files]='files'
    [machine]='machine|files'
    [game]='game|machine|files'
    [kit]='kit|game|machine|files'
    [hosts/headless]='hosts/headless|kit|game|machine|files'
    [hosts/sdl]='hosts/sdl|kit|game|machine|files'
    [hosts/web]='hosts/web|kit|game|machine|files'
)

layer_of() {
    case "$1" in
        files/*) echo files ;;
        machine/*) echo machine ;;
        game/*) echo game ;;
        kit/*) echo kit ;;
        hosts/headless/*) echo hosts/headless ;;
        hosts/sdl/*) echo hosts/sdl ;;
        hosts/web/*) echo hosts/web ;;
        *) echo "" ;;
    esac
}

broken=0
while IFS= read -r file; do
    layer="$(layer_of "$file")"
    [ -n "$layer" ] || continue
    while IFS= read -r line; do
        target="$(sed -E 's/^[0-9]+:#include "([^"]+)".*/\1/' <<<"$line")"
        case "$target" in */*) ;; *) continue ;; esac  # a header beside it
        if ! grep -qE "^(${allowed[$layer]})/" <<<"$target"; then
            echo "$file:${line%%:*}: includes $target, which is above or beside its layer ($layer)"
            broken=1
        fi
    done < <(grep -nE '^#include "' "$file" || true)
done < <(git ls-files '*.cpp' '*.h')
if [ "$broken" -ne 0 ]; then
    echo "check-layers: includes that break the layers (see the list of layers at the top of $0)" >&2
    exit 1
fi
echo "check-layers: every include keeps to its layer"

#!/usr/bin/env bash
# Holds every source file to its layer: a file may include only its own layer and the
# layers below it, never one above, and no host another host's folder. Layers, from
# the floor up:
#   files/                        the player's real files (one reader, one writer, locks)
#   machine/                      the modelled PC (it reads and writes through files/)
#   game/                         the game, in layers of its own from the floor up:
#     game/state/                 the Game context, the state of every part, the best
#                                 times, giving the machine back, the stops and the exits
#     game/input_sound/ game/display/     the subsystems on the state alone
#     game/images/                pictures, drawn through the display
#     game/gameplay/              the world in play, over all three subsystems above
#     game/screens/               every screen, the frame of play among them
#     game/flow/                  start-up, the game flow, the program
#   kit/                          the host kit: what every host shares
#   hosts/headless/ hosts/sdl/ hosts/web/      the hosts, each on its own
# The build holds the same rule (each layer's library sees only the folders below it);
# this check says it in words, and holds the hosts apart and the game's own layers (one
# library), in the tests and in CI.
# Prints each include that breaks the rule and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    [files]='files'
    [machine]='machine|files'
    [game/state]='game/state|machine|files'
    [game/input_sound]='game/input_sound|game/state|machine|files'
    [game/display]='game/display|game/state|machine|files'
    [game/images]='game/images|game/display|game/state|machine|files'
    [game/gameplay]='game/gameplay|game/images|game/display|game/input_sound|game/state|machine|files'
    [game/screens]='game/screens|game/gameplay|game/images|game/display|game/input_sound|game/state|machine|files'
    [game/flow]='game|machine|files'
    [kit]='kit|game|machine|files'
    [hosts/headless]='hosts/headless|kit|game|machine|files'
    [hosts/sdl]='hosts/sdl|kit|game|machine|files'
    [hosts/web]='hosts/web|kit|game|machine|files'
)

layer_of() {
    case "$1" in
        files/*) echo files ;;
        machine/*) echo machine ;;
        game/state/*) echo game/state ;;
        game/input_sound/*) echo game/input_sound ;;
        game/display/*) echo game/display ;;
        game/images/*) echo game/images ;;
        game/gameplay/*) echo game/gameplay ;;
        game/screens/*) echo game/screens ;;
        game/flow/*) echo game/flow ;;
        game/*) echo "game/?" ;;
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
    if [ "$layer" = "game/?" ]; then
        echo "$file: in no layer of the game; place it in one of the folders listed in $0"
        broken=1
        continue
    fi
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

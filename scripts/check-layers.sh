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

# Sets `layer` for a file's path (empty: a file of no layer, such as a test or a tool).
layer_of() {
    case "$1" in
        files/*) layer=files ;;
        machine/*) layer=machine ;;
        game/state/*) layer=game/state ;;
        game/input_sound/*) layer=game/input_sound ;;
        game/display/*) layer=game/display ;;
        game/images/*) layer=game/images ;;
        game/gameplay/*) layer=game/gameplay ;;
        game/screens/*) layer=game/screens ;;
        game/flow/*) layer=game/flow ;;
        game/*) layer="game/?" ;;
        kit/*) layer=kit ;;
        hosts/headless/*) layer=hosts/headless ;;
        hosts/sdl/*) layer=hosts/sdl ;;
        hosts/web/*) layer=hosts/web ;;
        *) layer="" ;;
    esac
}

broken=0
while IFS= read -r file; do
    layer_of "$file"
    if [ "$layer" = "game/?" ]; then
        echo "$file: in no layer of the game; place it in one of the folders listed in $0"
        broken=1
    fi
done < <(git ls-files 'game/*.cpp' 'game/*.h')
# Every include of a header in a folder, in one pass: "FILE:LINE:#include "DIR/NAME.h"".
while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    target="${rest#*\"}"
    target="${target%%\"*}"
    layer_of "$file"
    [ -n "$layer" ] && [ "$layer" != "game/?" ] || continue
    if ! [[ "$target" =~ ^(${allowed[$layer]})/ ]]; then
        echo "$file:$line: includes $target, which is above or beside its layer ($layer)"
        broken=1
    fi
done < <(git grep -n -E '^#include "[^"]+/' -- '*.cpp' '*.h' || true)
if [ "$broken" -ne 0 ]; then
    echo "check-layers: includes that break the layers (see the list of layers at the top of $0)" >&2
    exit 1
fi
echo "check-layers: every include keeps to its layer"

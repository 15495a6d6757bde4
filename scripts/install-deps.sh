#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its tools build with.
# Usage: scripts/install-deps.sh [play] [extra package ...]
#   play: only what building and playing the game needs (./play.sh); without it, what
#   the tests and benchmarks need as well (./test.sh, CI).
set -euo pipefail

play=(build-essential cmake pkg-config libsdl2-dev libpng-dev)
# xvfb and xdotool: the window's recording is tested in a real window on a virtual display.
# appstream: the desktop entry and its metadata are validated as installed.
tests=(googletest libgtest-dev libbenchmark-dev xvfb xdotool appstream)
if [ "${1:-}" = play ]; then
    shift
    packages=("${play[@]}" "$@")
else
    packages=("${play[@]}" "${tests[@]}" "$@")
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
        echo "Please install as root: apt-get install ${missing[*]}" >&2
        exit 1
    fi
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"

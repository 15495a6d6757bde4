#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its tools build with.
# Usage: scripts/install-deps.sh [extra package ...]
set -euo pipefail

# xvfb and xdotool: the window's recording is tested in a real window on a virtual display.
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev googletest libgtest-dev
          libbenchmark-dev xvfb xdotool "$@")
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

#!/usr/bin/env bash
# The installed menu entry started as a desktop menu starts it: its Exec line taken apart
# as the desktop entry rules say, run from the home with nothing in the environment but
# HOME and DISPLAY (no PATH, no XDG variables, no sound server). The install goes into
# a prefix whose name needs quoting in the entry.
#
# Nothing here waits for a guessed time: each step waits for the window, or for the end
# of the game, with a generous limit.
#
# Usage: desktop_entry.sh CASE CMAKE BUILD_DIR
#   CASE  play: the game's window comes up, with the installed data copied for the
#         player, and nothing on standard error but the one line that says there is no
#         sound; SIGTERM ends it the regular way
#         nodata: the installed data is gone; a box names the folders looked in and
#         what to do, and SIGTERM closes it and ends the game
# Skipped (exit 77) where there is no Xvfb or xdotool.
set -euo pipefail
case="$1" cmake="$2" build="$(realpath "$3")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "no Xvfb or xdotool: skipped"
    exit 77
}

# shellcheck source=virtual_x.sh
. "$(dirname "$0")/virtual_x.sh"
fail() { echo "$case: $*"; for f in "$work"/*.log; do [ -e "$f" ] && { echo "-- $f"; cat "$f"; }; done; exit 1; }

prefix="$work/a prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "the install failed"
entry="$prefix/share/applications/io.github.zandork.Zandork.desktop"
[ -f "$entry" ] || fail "no desktop entry installed"
[ "$case" = nodata ] && rm -r "$prefix/share/zandork/data"

# The Exec value as a menu reads it: first the escapes of every string value (\s \n \t
# \r \\), then the arguments, split at spaces, a quoted one taking \" \` \$ \\ inside.
exec_line="$(grep -m1 '^Exec=' "$entry")" || fail "the entry has no Exec line"
value="" raw="${exec_line#Exec=}"
for ((i = 0; i < ${#raw}; i++)); do
    c="${raw:i:1}"
    if [ "$c" = '\' ]; then
        i=$((i + 1))
        case "${raw:i:1}" in
            s) value+=" " ;; n) value+=$'\n' ;; t) value+=$'\t' ;; r) value+=$'\r' ;;
            '\') value+='\' ;; *) fail "bad escape in $exec_line" ;;
        esac
    else
        value+="$c"
    fi
done
argv=() arg="" have=0 quoted=0
for ((i = 0; i < ${#value}; i++)); do
    c="${value:i:1}"
    if [ $quoted = 1 ]; then
        if [ "$c" = '"' ]; then
            quoted=0
        elif [ "$c" = '\' ]; then
            i=$((i + 1))
            arg+="${value:i:1}"
        else
            arg+="$c"
        fi
    elif [ "$c" = '"' ]; then
        quoted=1 have=1
    elif [ "$c" = ' ' ]; then
        [ $have = 1 ] && argv+=("$arg")
        arg="" have=0
    else
        arg+="$c" have=1
    fi
done
[ $quoted = 0 ] || fail "an unclosed quote in $exec_line"
[ $have = 1 ] && argv+=("$arg")
# Field codes (%f, %U...) stand for files given; none are, so they go. %% is a %.
words=()
for a in "${argv[@]}"; do
    case "$a" in %[fFuUick]) continue ;; esac
    words+=("${a//%%/%}")
done
[ "${words[0]}" = "$prefix/bin/zandork" ] ||
    fail "the entry starts \"${words[0]}\", not the installed $prefix/bin/zandork ($exec_line)"

start_virtual_x 1024x768 || fail "the virtual X server did not start"
home="$work/home"
mkdir -p "$home"
(cd "$home" && exec env -i HOME="$home" DISPLAY="$DISPLAY" "${words[@]}") \
    >"$work/out.log" 2>"$work/err.log" </dev/null &
pid=$!
window="$(timeout 60 xdotool search --sync --onlyvisible --name Kraventolimus | head -1)" || true
if [ -z "$window" ]; then
    code=0
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || code=$?; }
    pid=""
    fail "no window came up (the game: ${code:-still running})"
fi

# Ended from outside, the game (and with it any box it shows) goes at once.
ends_after_term() {
    kill -TERM "$pid"
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && fail "still running 10 s after SIGTERM"
    code=0
    wait "$pid" || code=$?
    pid=""
}

case "$case" in
    play)
        [ -f "$home/.local/share/zandork/cfg" ] ||
            fail "the installed data was not copied into $home/.local/share/zandork"
        ends_after_term
        [ "$code" = 0 ] || fail "ended with $code after SIGTERM"
        # Quiet: no pace line, no sound library's search; only what the player lacks.
        if grep -v '^zandork: no sound (.*)$' "$work/err.log" | grep -q .; then
            fail "more than the one line about the sound on standard error"
        fi
        ;;
    nodata)
        grep -qF "$prefix/share/zandork/data" "$work/err.log" ||
            fail "the message does not name the installed data's folder"
        grep -q "ZANDORK_DATA" "$work/err.log" || fail "the message does not say what to do"
        ends_after_term
        [ "$code" = 1 ] || fail "ended with $code, not 1, on missing data"
        if xdotool search --onlyvisible --name Kraventolimus >/dev/null; then
            fail "the box is still on the screen after the game ended"
        fi
        ;;
    *) fail "unknown case" ;;
esac
echo "$case: ok"

#!/usr/bin/env bash
# The program takes no command line: started with Qt's own options for
# mirroring, placing and styling a window, Kymora opens exactly as it does
# without them, at the same place and size, with the same menus and boxes.
#
#   no_command_line.sh path/to/kymora
set -euo pipefail

kymora=$1
source "$(dirname "${BASH_SOURCE[0]}")/x_server_support.sh"

# Starts the game with the given arguments and leaves in $work/NAME.png the
# menu bar and the row of setting boxes (the trace differs from game to
# game), and in $work/NAME.geometry the window's place and size.
capture() {
    local name=$1 window
    shift
    "$kymora" "$@" &
    app_pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kymora$' | head -n 1)
    [ -n "$window" ] || fail "no window titled Kymora after starting with: $*"
    # The start-up timer draws once more; wait until two shots in a row agree.
    local previous=""
    for _ in $(seq 60); do
        import -window root "$work/screen.png"
        eval "$(xdotool getwindowgeometry --shell "$window")"
        convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
            \( +clone -crop "${WIDTH}x$((HEIGHT - 311))+0+0" \) \
            \( -clone 0 -crop "${WIDTH}x34+0+$((HEIGHT - 311 + 224))" \) \
            -delete 0 -append "$work/$name.png"
        local sum
        sum=$(md5sum <"$work/$name.png")
        [ "$sum" = "$previous" ] && break
        previous=$sum
        sleep 0.2
    done
    echo "$X $Y $WIDTH $HEIGHT" >"$work/$name.geometry"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

capture plain
capture options -reverse -geometry 300x200+600+500 -style windows -title Other -fn fixed

[ "$(cat "$work/options.geometry")" = "$(cat "$work/plain.geometry")" ] \
    || fail "window at $(cat "$work/options.geometry"), not $(cat "$work/plain.geometry")"
differ=$(compare -metric AE "$work/plain.png" "$work/options.png" null: 2>&1 || true)
[ "${differ%% *}" = "0" ] || fail "$differ pixels of the menus and boxes differ"
echo "Qt's options change nothing: the window opens as without them"

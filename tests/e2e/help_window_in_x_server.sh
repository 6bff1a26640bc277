#!/usr/bin/env bash
# Opens the help of the real program in a real X server, with the window
# manager openbox or with none, and checks the help window from outside:
# it opens beside the game window, stays where the player moves it, and the
# help command brings it back, at the contents, after it was minimised (a
# maximised window comes back maximised).
#
#   help_window_in_x_server.sh path/to/kymora openbox|none [WIDTHxHEIGHT]
#
# The default screen leaves room to the right of the game window.  On a
# screen too small for that the script checks only where the window opens:
# on the screen, in the corner that covers the least of the game window.
set -euo pipefail

kymora=$1
wm=$2
screen=${3:-1280x800}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
deadline=${KYMORA_E2E_DEADLINE:-30}  # seconds allowed for each awaited condition

# The test runs again under xvfb-run, on a private Xvfb of that screen on a
# free display.
if [ -z "${KYMORA_IN_XVFB_RUN:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "FAIL: xvfb-run (xvfb) is not installed" >&2; exit 1; }
    KYMORA_IN_XVFB_RUN=1 exec xvfb-run --auto-servernum --server-args="-screen 0 ${screen}x24 -nolisten tcp" \
        bash "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
    local pid
    for pid in "${app_pid:-}" "${wm_pid:-}"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($wm, $screen): $*" >&2
    [ -s "$work/kymora.log" ] && sed 's/^/kymora: /' "$work/kymora.log" >&2
    exit 1
}

case $wm in
openbox | none) ;;
*) echo "usage: $0 path/to/kymora openbox|none [WIDTHxHEIGHT]" >&2; exit 2 ;;
esac
tools=(xdotool xprop xwininfo import convert compare)
[ "$wm" = openbox ] && tools+=(openbox)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/dev.sh installs it"
done

# Runs a command until it succeeds; fails the test once the deadline has
# passed.  A check may leave what it saw in $seen for the message.
seen=
wait_for() {
    local what=$1 end=$((SECONDS + deadline))
    shift
    seen=
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "waited ${deadline}s in vain until $what${seen:+ (last seen: $seen)}"
        sleep 0.1
    done
}

# ------------------------------------------------------------ The X server

screen_width=${screen%x*}
screen_height=${screen#*x}

# The window manager is ready once it has announced itself on the root
# window, which it does after taking the screen over.
wm_ready() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    check=${check##* }
    [[ $check == 0x* ]] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}
if [ "$wm" = openbox ]; then
    openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_for "openbox manages the screen" wm_ready
fi

# ----------------------------------------------------------- Window probes

# The client area of a window: x y width height.
client_rect() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                             /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
# The frame around it: x y width height, the client area itself without a
# window manager.
frame_rect() {
    local x y w h l=0 r=0 t=0 b=0 extents
    read -r x y w h < <(client_rect "$1")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS)
    [[ $extents == *=* ]] && read -r l r t b < <(echo "${extents#*= }" | tr -d ',')
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" | grep -q 'Map State: IsUnMapped'; }
wm_state() { xprop -id "$1" WM_STATE | awk '/window state:/ {print $3}'; }
net_wm_state() { xprop -id "$1" _NET_WM_STATE; }

find_window() {  # variable title: sets the variable to the visible window of that title
    local id
    id=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n 1) || return 1
    [ -n "$id" ] || return 1
    printf -v "$1" %s "$id"
}

# A shot of the help text, inside the browser's frame and left of its
# scroll bar, wherever the help window is.
shot_help_text() {
    local x y w h
    read -r x y w h < <(client_rect "$help")
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "$((w - 44))x$((h - 56))+$((x + 14))+$((y + 42))" +repage "$work/$1.png"
}
# Takes the text as the reference once it is drawn: two shots in a row
# alike, and more than a plain background in them.
help_text_settled() {  # reference
    local ae colours
    [ -f "$work/now.png" ] && mv "$work/now.png" "$work/before.png"
    shot_help_text now
    [ -f "$work/before.png" ] || return 1
    ae=$(compare -metric AE "$work/before.png" "$work/now.png" null: 2>&1 || true)
    colours=$(convert "$work/now.png" -format %k info:)
    seen="$colours colours, ${ae%% *} pixels changed since the last shot"
    [ "${ae%% *}" = 0 ] && [ "$colours" -gt 2 ] && cp "$work/now.png" "$work/$1.png"
}
help_text_is() {  # is|isnt reference
    local ae
    shot_help_text now
    ae=$(compare -metric AE "$work/$2.png" "$work/now.png" null: 2>&1 || true)
    seen="$ae pixels differ"
    if [ "$1" = is ]; then [ "${ae%% *}" = 0 ]; else [ "${ae%% *}" != 0 ]; fi
}

# ------------------------------------------------------------ The program

QT_QPA_PLATFORM=xcb "$kymora" >"$work/kymora.log" 2>&1 &
app_pid=$!
wait_for "the game window is shown" find_window game '^Kymora$'

focus_game() {
    if [ "$wm" = openbox ]; then
        xdotool windowactivate --sync "$game"
    else
        xdotool windowfocus --sync "$game"
    fi
}
# Help, Kymora Help: with the keyboard, as a player without a mouse would.
choose_kymora_help() {
    focus_game
    xdotool key alt+h
    xdotool key k
}

choose_kymora_help
wait_for "the help window is shown" find_window help '^Kymora Help$'

# ----------------------------------------------------- Where it first opens

read -r gx gy gw gh < <(frame_rect "$game")
opens_beside_the_game() {
    local x y w h
    read -r x y w h < <(frame_rect "$help")
    seen="help frame ${w}x${h}+${x}+${y}, game frame ${gw}x${gh}+${gx}+${gy}"
    mapped "$help" || return 1
    # Wholly on the screen.
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_width" ] && [ $((y + h)) -le "$screen_height" ] ||
        return 1
    room_on_the_right=no
    if [ $((gx + gw + w)) -le "$screen_width" ]; then
        room_on_the_right=yes
        # Room on the right: there, frame against frame, tops lined up.
        [ "$x" -eq $((gx + gw)) ] && [ "$y" -eq "$gy" ]
    else
        # No room on any side of the game here: the bottom-right corner
        # covers the least of it.
        [ "$x" -eq $((screen_width - w)) ] && [ "$y" -eq $((screen_height - h)) ]
    fi
}
wait_for "the help window opens beside the game window" opens_beside_the_game
if [ "$room_on_the_right" = no ]; then
    echo "help window in $screen with $wm: on the screen, covering the least of the game window ($seen)"
    exit 0
fi
placed=$seen

# --------------------------------------- Moved, read on, minimised, back

wait_for "the help text is drawn" help_text_settled contents
read -r hx hy _ _ < <(client_rect "$help")
xdotool windowmove "$help" $((hx + 10)) $((hy + 160))
moved_away() { read -r mx my _ _ < <(client_rect "$help"); [ "$mx:$my" != "$hx:$hy" ]; }
wait_for "the help window has moved" moved_away
read -r mx my mw mh < <(client_rect "$help")
xdotool mousemove --sync $((mx + mw / 2)) $((my + mh / 2)) click --repeat 5 5
wait_for "the help text has scrolled on from the contents" help_text_is isnt contents

minimised() {
    if [ "$wm" = openbox ]; then
        seen="WM_STATE $(wm_state "$help"), $(net_wm_state "$help")"
        unmapped "$help" && [ "$(wm_state "$help")" = Iconic ] && net_wm_state "$help" | grep -q _NET_WM_STATE_HIDDEN
    else
        unmapped "$help"
    fi
}
minimise_help() {
    if [ "$wm" = openbox ]; then
        xdotool windowminimize "$help"
    else
        # Without a window manager nothing acts on a request to minimise;
        # take the window off the screen as a window manager would.
        xdotool windowunmap "$help"
    fi
    wait_for "the help window is minimised" minimised
}
restored() {
    seen=$(xwininfo -id "$help" | grep 'Map State')
    mapped "$help" || return 1
    [ "$wm" = none ] && return 0
    seen="WM_STATE $(wm_state "$help"), $(net_wm_state "$help"), $(xprop -root _NET_ACTIVE_WINDOW)"
    [ "$(wm_state "$help")" = Normal ] && ! net_wm_state "$help" | grep -q _NET_WM_STATE_HIDDEN &&
        [ "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')" = "$(printf '0x%x' "$help")" ]
}

minimise_help
choose_kymora_help
wait_for "the help command brings the help window back" restored
wait_for "the help window shows the contents again" help_text_is is contents
read -r rx ry _ _ < <(client_rect "$help")
[ "$rx:$ry" = "$mx:$my" ] || fail "the help command moved the window from $mx,$my to $rx,$ry"

if [ "$wm" = openbox ]; then
    maximised() {
        seen=$(net_wm_state "$help")
        net_wm_state "$help" | grep -q _NET_WM_STATE_MAXIMIZED_VERT &&
            net_wm_state "$help" | grep -q _NET_WM_STATE_MAXIMIZED_HORZ
    }
    xdotool windowactivate --sync "$help"
    xdotool key super+Up
    wait_for "the help window is maximised" maximised
    minimise_help
    choose_kymora_help
    wait_for "the help command brings the help window back" restored
    maximised || fail "the help window came back, but no longer maximised: $seen"
fi

echo "help window with $wm: opened beside the game ($placed), kept where moved, came back at the contents"

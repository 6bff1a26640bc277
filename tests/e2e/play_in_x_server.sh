#!/usr/bin/env bash
# Plays the real program in a real X server: starts Kymora under Xvfb,
# checks that its window names the desktop entry it is launched from (its
# WM_CLASS, the entry's StartupWMClass, and _KDE_NET_WM_DESKTOP_FILE, the
# entry's name, which Debian 13's Qt 6.8 sets and 12's 6.4 does not),
# clicks an arrow and types into a setting box with xdotool, and checks on
# screenshots that the box and the trace changed.
#
#   play_in_x_server.sh path/to/kymora path/to/<app id>.desktop QT_VERSION [screenshot.png]
set -euo pipefail

kymora=$1
desktop_entry=$2
qt_version=$3
keep_screenshot=${4:-}
source "$(dirname "${BASH_SOURCE[0]}")/x_server_support.sh"

"$kymora" &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kymora$' | head -n 1)
[ -n "$window" ] || fail "the game window did not appear"

# The window and its launcher: a dock or task switcher ties the two by the
# entry's name or its StartupWMClass.
entry=$(basename "$desktop_entry" .desktop)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[ -n "$wm_class" ] || fail "$desktop_entry has no StartupWMClass"
props=$(xprop -id "$window" WM_CLASS _KDE_NET_WM_DESKTOP_FILE)
echo "$props"
grep -Eq "^WM_CLASS\(STRING\) = \"[^\"]*\", \"$wm_class\"\$" <<<"$props" \
    || fail "the window's class is not $wm_class, the StartupWMClass of $entry.desktop: $props"
if grep -q '^_KDE_NET_WM_DESKTOP_FILE(' <<<"$props"; then
    grep -qxF "_KDE_NET_WM_DESKTOP_FILE(UTF8_STRING) = \"$entry\"" <<<"$props" \
        || fail "the window names the desktop file other than $entry: $props"
elif [ "$(printf '%s\n' 6.8 "$qt_version" | sort -V | head -n 1)" = 6.8 ]; then
    fail "Qt $qt_version names no desktop file on the window: $props"
fi

# Without a window manager the window sits where the program put it; the
# form's client area is its bottom 536 × 311 pixels, below the menu bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
client_x=$X
client_y=$((Y + HEIGHT - 311))

shot() { import -window root "$work/$1.png"; }
# Pixels that differ between two shots inside a rectangle of the client area.
changed() {
    local a=$1 b=$2 x=$3 y=$4 w=$5 h=$6 crop
    crop="${w}x${h}+$((client_x + x))+$((client_y + y))"
    convert "$work/$a.png" -crop "$crop" +repage "$work/crop-a.png"
    convert "$work/$b.png" -crop "$crop" +repage "$work/crop-b.png"
    compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 || true
}
pixel() {
    convert "$work/$1.png" -format "%[pixel:p{$((client_x + $2)),$((client_y + $3))}]" info:
}
# Shoots as `after` until the box at (x, 224) and the plot have both
# changed since the shot `before`; fails when they have not within 30 s.
await_redrawn() {
    local before=$1 after=$2 box_x=$3 what=$4 box plot
    for _ in $(seq 150); do
        shot "$after"
        box=$(changed "$before" "$after" "$box_x" 224 49 33)
        plot=$(changed "$before" "$after" 10 18 509 189)
        [ "${box%% *}" -gt 0 ] && [ "${plot%% *}" -gt 0 ] && return 0
        sleep 0.2
    done
    [ "${box%% *}" -gt 0 ] || fail "the setting box did not change after $what"
    fail "the trace did not change after $what"
}

# The start-up timer draws once more after 100 ms: wait until the field is
# shown and two shots in a row agree.
previous=
for _ in $(seq 150); do
    shot start
    if [ "$(pixel start 20 30)" = "srgb(0,128,0)" ]; then
        sum=$(md5sum <"$work/start.png")
        [ "$sum" = "$previous" ] && break
        previous=$sum
    fi
    sleep 0.2
done
[ "$(pixel start 20 30)" = "srgb(0,128,0)" ] || fail "plot field is $(pixel start 20 30), not dark green"

# Wave 1's ">" button: its box goes from 0 to 1 and the trace changes.
xdotool mousemove --sync $((client_x + 64)) $((client_y + 232)) click 1
await_redrawn start stepped 8 "clicking its arrow"

# Type 7 over wave 2's setting.
xdotool mousemove --sync $((client_x + 112)) $((client_y + 240)) click 1
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 50 7
await_redrawn stepped typed 88 "typing into it"

if [ -n "$keep_screenshot" ]; then
    convert "$work/typed.png" -crop "$WIDTH"x"$HEIGHT"+"$X"+"$Y" +repage "$keep_screenshot"
fi
echo "played in a real X server: arrow click and typing both redrew the trace"

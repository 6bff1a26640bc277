#!/usr/bin/env bash
# Plays the installed game on a Wayland desktop inside a Debian root, the way
# Debian 13's default session runs it, and drives it over AT-SPI.
#
#   wayland_session.sh ROOT
#
# ROOT is a chroot folder holding a Debian system (13 or later) in which the
# kymora package is installed (/usr/games/kymora and
# /usr/share/games/kymora/Zedida.riz), with /proc, /dev and /dev/pts already
# mounted in it by the caller, who also unmounts them.  Needs root and the
# root's apt sources.  The script:
#
# - installs in ROOT with apt-get what the desktop needs (weston, qt6-wayland,
#   dbus, at-spi2-core, python3-pyatspi, python3-gi, and python3-pil to read
#   the screenshot); packages already there are left as they are, and the
#   package lists are refreshed only when the first try fails;
# - runs play_on_wayland.py, copied into ROOT, with ROOT's own Python: in a
#   D-Bus session of its own it starts weston's headless backend, the
#   accessibility bus and the game with WAYLAND_DISPLAY set and neither
#   QT_QPA_PLATFORM nor DISPLAY, and checks that Qt chose Wayland, that the
#   window reaches the screen, that an arrow steps its box and redraws the
#   plot, that the plot's description says what the trace does, that
#   Help > Kymora Help opens the help document, and that Qt printed nothing;
# - ends every process it started in ROOT and removes what it copied there;
#   mounts are left alone.
#
# Exits 0 when everything holds, 1 with a line starting "FAIL:" otherwise.
# KYMORA_E2E_DEADLINE (seconds, default 60) is how long each single wait may
# take.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

[ $# -eq 1 ] || fail "usage: $0 ROOT"
[ "$(id -u)" -eq 0 ] || fail "the Wayland session check needs root, to chroot"
[ -d "$1" ] || fail "$1 is not a folder"
root=$(realpath "$1")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
[ -x "$root/usr/games/kymora" ] || fail "the game is not installed in $root: no /usr/games/kymora"
[ -f "$root/usr/share/games/kymora/Zedida.riz" ] || fail "the help file is not installed in $root"
[ -r "$root/proc/self/maps" ] || fail "/proc is not mounted in $root"
[ -c "$root/dev/null" ] || fail "/dev is not mounted in $root"

# A command run in the root, in a clean environment.
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

# Processes whose root is ROOT, each as "pid start-time": the start time
# tells a process apart from a later one that got the same number.  Only
# shell builtins run per process: on a busy machine a command started for
# each of hundreds of processes takes many seconds.
processes_in_root() {
    local p stat fields
    for p in /proc/[0-9]*; do
        [ "$p/root" -ef "$root" ] || continue
        read -r stat 2>/dev/null <"$p/stat" || continue
        # The fields after the command name, which may hold spaces; the
        # start time is the 22nd field of the line.
        read -r -a fields <<<"${stat##*) }"
        echo "${p#/proc/} ${fields[19]}"
    done
    return 0
}

scratch=
log=$(mktemp)
before=$(mktemp)
processes_in_root >"$before"
cleanup() {
    local status=$? line round
    [ -z "${play_pid:-}" ] || kill "$play_pid" 2>/dev/null || true
    # Whatever runs in ROOT now and did not before was started here.
    for round in TERM KILL; do
        while read -r line; do
            grep -qxF "$line" "$before" || kill "-$round" "${line%% *}" 2>/dev/null || true
        done < <(processes_in_root)
        [ "$round" = KILL ] && break
        for _ in $(seq 50); do
            processes_in_root | grep -qvxFf "$before" || break
            sleep 0.1
        done
    done
    [ -n "$scratch" ] && rm -rf "$scratch"
    rm -f "$before" "$log"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- What the desktop needs --------------------------------------------------

packages=(weston qt6-wayland dbus at-spi2-core python3-pyatspi python3-gi python3-pil)
install() {
    timeout 900 "${in_root[@]}" apt-get install -y --no-install-recommends "${packages[@]}" >>"$log" 2>&1
}
echo "installing in $root: ${packages[*]}"
if ! install; then
    echo "refreshing the package lists and trying again"
    if ! timeout 900 "${in_root[@]}" apt-get update >>"$log" 2>&1 || ! install; then
        tail -n 30 "$log" >&2
        fail "apt-get could not install ${packages[*]} in $root"
    fi
fi
version_of() { "${in_root[@]}" dpkg-query -W -f "\${Version}" "$1"; }
echo "desktop packages in place (weston $(version_of weston), qt6-wayland $(version_of qt6-wayland))," \
    "${SECONDS}s into the check"

# --- The game on Wayland -------------------------------------------------------

scratch=$(mktemp -d "$root/tmp/kymora-wayland.XXXXXX")
cp "$here/play_on_wayland.py" "$here/desktop_session.py" "$scratch/"
started=$SECONDS
# In the background, so that a signal to this script ends the play at once
# rather than after it.
# The session's own folders go into the scratch folder too, so that they
# go with it even when the play is cut short.
timeout 900 "${in_root[@]}" PYTHONUNBUFFERED=1 TMPDIR="/tmp/${scratch##*/}" \
    KYMORA_E2E_DEADLINE="${KYMORA_E2E_DEADLINE:-60}" \
    /usr/bin/python3 "/tmp/${scratch##*/}/play_on_wayland.py" /usr/games/kymora &
play_pid=$!
if ! wait "$play_pid"; then
    play_pid=
    fail "the game did not play as it should on Wayland (see above)"
fi
play_pid=
echo "played on Wayland in $((SECONDS - started))s; the whole check took ${SECONDS}s"

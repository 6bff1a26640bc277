#!/usr/bin/env bash
# Installs the Debian package on a fresh, minimal Debian 12 and plays the
# first minutes of a new user there: `apt-get install ./kymora_*.deb` in a
# chroot, the installed /usr/games/kymora started under Xvfb, its window
# shown, Liberation Sans present, and Help > Kymora Help (Alt+H, K) opening
# the help document in a window of its own.
#
#   check_fresh_debian.sh <build dir>
#
# The minimal root is made once with `debootstrap --variant=minbase bookworm`
# from the mirror this machine's apt uses, and kept in $KYMORA_TEST_CACHE
# (default /var/cache/kymora-tests); each run works on a copy, so the kept
# root stays as debootstrap made it.  The check needs root, debootstrap and
# the mirror: without any of them it FAILS, loudly, and never skips.
set -euo pipefail

build=$1

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"

cannot_run() {
    echo "FAIL: cannot check the package on a fresh Debian root: $*" >&2
    echo "FAIL: this check needs root, debootstrap and the apt mirror; it does not skip." >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || cannot_run "not running as root"
for tool in debootstrap chroot mount umount flock Xvfb xdotool inotifywait dpkg-shlibdeps cpack; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done

cache=${KYMORA_TEST_CACHE:-/var/cache/kymora-tests}
base=$cache/bookworm-minbase
runs=$cache/runs
mkdir -p "$runs"
cache=$(realpath "$cache")
base=$cache/bookworm-minbase
runs=$cache/runs
run=$runs/$$
root=$run/root

# --- Mounts and clean-up -----------------------------------------------------

# Mount points at or below a folder, deepest first.
mounts_under() {
    awk -v dir="$1" '{ mp = $5; gsub(/\\040/, " ", mp); if (mp == dir || index(mp, dir "/") == 1) print mp }' \
        /proc/self/mountinfo | sort -r
}

# Removes a folder that may hold a chroot: first every mount below it, and
# only when none is left the files, so that nothing of the machine's own
# /dev or /proc is ever touched.
remove_root() {
    local dir=$1 mp
    [ -e "$dir" ] || return 0
    while read -r mp; do
        umount "$mp" 2>/dev/null || umount -l "$mp" || true
    done < <(mounts_under "$dir")
    if [ -n "$(mounts_under "$dir")" ]; then
        echo "FAIL: still mounted below $dir, left in place:" >&2
        mounts_under "$dir" >&2
        return 1
    fi
    rm -rf --one-file-system "$dir"
}

# Processes whose root is the scratch root: what this check started there.
processes_in_root() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
    done
    return 0
}

cleanup() {
    local status=$? pid
    for pid in ${app_pid:-} ${watch_pid:-} ${x_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $(processes_in_root); do kill -KILL "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    remove_root "$run" || status=1
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Scratch roots of earlier runs that were killed before they could clean up.
for stale in "$runs"/*; do
    [ -d "$stale" ] || continue
    kill -0 "${stale##*/}" 2>/dev/null && continue
    echo "removing the scratch root of an earlier run: $stale"
    remove_root "$stale" || cannot_run "a stale scratch root is still mounted"
done

# --- The kept minimal root ---------------------------------------------------

# The first mirror that this machine's apt fetches bookworm from, from the
# deb822 sources or the one-line ones.
find_mirror() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush() {
                if (!found && uri != "" && enabled != "no" &&
                    (" " types " ") ~ / deb / && (" " suites " ") ~ / bookworm /) { print uri; found = 1 }
                types = suites = uri = enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            { key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value) }
            key == "types:" { types = value }
            key == "uris:" { uri = $2 }
            key == "suites:" { suites = value }
            key == "enabled:" { enabled = tolower($2) }
            END { flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && $3 == "bookworm" { print $2 }'
    done
}
mirror=$(find_mirror | head -n 1)
[ -n "$mirror" ] || cannot_run "no bookworm mirror in this machine's apt sources"

# One run makes the root; any other waits for it.
exec {lock}>"$cache/.lock"
flock -w 1200 "$lock" || cannot_run "another run has held $cache/.lock for 20 minutes"
if [ ! -d "$base" ]; then
    echo "making the minimal root once, in $base"
    new=$cache/bookworm-minbase.new
    remove_root "$new" || cannot_run "a half-made root is still mounted"
    if ! timeout 1200 debootstrap --variant=minbase bookworm "$new" "$mirror" >"$work/debootstrap.log" 2>&1; then
        tail -n 20 "$work/debootstrap.log" >&2
        remove_root "$new" || true
        cannot_run "debootstrap failed (is the mirror reachable?)"
    fi
    mv "$new" "$base"
fi
flock -u "$lock"
exec {lock}>&-

# --- A copy of it, with the package installed --------------------------------

mkdir -p "$run"
echo "copying the minimal root"
cp -a "$base" "$root"
make_package "$build"
mkdir -p "$root/tmp/package"
cp "$deb" "$root/tmp/package/"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The root fetches as this machine's apt does, also from a mirror that
# serves a fixed, older state of the archive.
for option in Acquire::Check-Valid-Until Acquire::Check-Date; do
    value=$(apt-config dump "$option" | sed -n "s/^$option \"\(.*\)\";\$/\1/p")
    [ -z "$value" ] || echo "$option \"$value\";" >>"$root/etc/apt/apt.conf.d/50this-machine"
done

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

# A command run in the root, in a clean environment.
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

echo "installing $(basename "$deb") in the fresh root"
timeout 900 "${in_root[@]}" apt-get update >"$work/apt.log" 2>&1 \
    || { tail -n 20 "$work/apt.log" >&2; cannot_run "apt-get update failed in the root (is the mirror reachable?)"; }
timeout 900 "${in_root[@]}" sh -c 'cd /tmp/package && apt-get install -y --download-only ./kymora_*.deb' \
    >>"$work/apt.log" 2>&1 \
    || { tail -n 20 "$work/apt.log" >&2; cannot_run "the root could not fetch what the package needs from the mirror"; }
echo "fetched what the package needs, ${SECONDS}s into the check"
timeout 900 "${in_root[@]}" sh -c 'cd /tmp/package && apt-get install -y ./kymora_*.deb' >>"$work/apt.log" 2>&1 \
    || { tail -n 40 "$work/apt.log" >&2; fail "apt-get install ./$(basename "$deb") failed in a fresh root"; }
echo "installed with $(grep -c '^Setting up ' "$work/apt.log") packages set up, ${SECONDS}s into the check"

[ -x "$root/usr/games/kymora" ] || fail "/usr/games/kymora is not installed"
[ -f "$root/usr/share/games/kymora/Zedida.riz" ] || fail "the help file is not installed"

font=$("${in_root[@]}" fc-match -f '%{file}\n' 'Liberation Sans') || fail "fc-match failed in the root"
echo "fc-match 'Liberation Sans': $font"
case "${font##*/}" in
Liberation*) ;;
*) fail "'Liberation Sans' is answered by $font, not by a Liberation face" ;;
esac

# --- The installed game in a real X server -----------------------------------

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
x_pid=$!

# Waits until a command succeeds, for at most the given seconds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${seconds}s for $what"
        [ -z "${app_pid:-}" ] || kill -0 "$app_pid" 2>/dev/null \
            || { cat "$work/kymora.log" >&2; fail "the game ended while waiting for $what"; }
        sleep 0.2
    done
}
wait_for 30 "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp \
    /usr/games/kymora >"$work/kymora.log" 2>&1 &
app_pid=$!

visible() { xdotool search --onlyvisible --name "$1" >"$work/found" 2>/dev/null; }
wait_for 90 "the game's window" visible '^Kymora$'
main=$(head -n 1 "$work/found")
echo "the game's window $main is shown, ${SECONDS}s into the check"

# The help file is read by the game only when it opens its help; watch it
# from here on.
inotifywait -m -e open -e access "$root/usr/share/games/kymora/Zedida.riz" \
    >"$work/help_events" 2>"$work/inotify.log" &
watch_pid=$!
wait_for 30 "the watch on the help file" grep -q 'Watches established' "$work/inotify.log"

xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+h
# The Help menu opens as a window of its own, over the game's.
menu_open() { xdotool search --onlyvisible --class '^kymora$' 2>/dev/null | grep -qvx "$main"; }
wait_for 30 "the Help menu to open" menu_open
xdotool key --clearmodifiers k
wait_for 60 "the help window, titled as the help document is" visible '^Kymora Help$'
wait_for 30 "the game to read the help file" grep -q 'ACCESS' "$work/help_events"
grep -q 'OPEN' "$work/help_events" || fail "the help file was read but never opened"
kill -0 "$app_pid" 2>/dev/null || fail "the game ended after opening its help"

echo "installed on a fresh Debian 12: the window shows, $font is Liberation Sans, and Help opens the help document"

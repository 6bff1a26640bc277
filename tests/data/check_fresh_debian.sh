#!/usr/bin/env bash
# Installs the Debian package on a fresh, minimal Debian root of a release
# and plays the first minutes of a new user there: `apt-get install
# ./kymora_*.deb` in a chroot, the installed /usr/games/kymora started under
# Xvfb, its window shown, Liberation Sans present, and Help > Kymora Help
# (Alt+H, K) opening the help document in a window of its own.  On Debian 13
# the game is then also played natively on Wayland, by
# tests/e2e/wayland_session.sh where the tree has it.
#
#   check_fresh_debian.sh <build dir> <codename>
#
# The minimal root is made once with `debootstrap --variant=minbase <codename>`
# from the mirror this machine's apt uses, and kept in $KYMORA_TEST_CACHE
# (default /var/cache/kymora-tests) as <codename>-minbase; each run works on a
# copy, so the kept root stays as debootstrap made it (scripts/debian_roots.sh).
# The check needs root: without it, it is skipped (exit 77) with the reason,
# unless CI=true, where it fails.  Without debootstrap or the mirror it fails.
# A package that cannot install there fails with the dependency apt could not
# meet.
set -euo pipefail

build=$1
codename=$2
test_name=${3:-package_on_fresh_$codename}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/check_support.sh"
source "$here/../../scripts/debian_roots.sh"
wayland_session=$(realpath "$here/../e2e")/wayland_session.sh

cannot_run() {
    echo "FAIL: cannot check the package on a fresh $codename root: $*" >&2
    echo "FAIL: this check needs root, debootstrap and the apt mirror." >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    [ "${CI:-}" = true ] && cannot_run "not running as root, and CI=true wants every root-only check run"
    echo "SKIP: $test_name needs root (debootstrap, chroot and mounts); run scripts/dev.sh test as root"
    exit 77
fi
for tool in debootstrap chroot mount umount flock Xvfb xdotool inotifywait dpkg-shlibdeps cpack; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done

# --- Clean-up ----------------------------------------------------------------

run=
root=
cleanup() {
    local status=$? pid
    for pid in ${app_pid:-} ${watch_pid:-} ${x_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    [ -z "$root" ] || kill_processes_in "$root"
    wait 2>/dev/null || true
    if [ -n "$run" ]; then
        remove_root "$run" || { echo "FAIL: the scratch root $run is left mounted" >&2; status=1; }
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- A copy of the kept minimal root, with the package installed ----------------

base=$(base_root "$codename") || cannot_run "no minimal $codename root"
run=$(scratch_root) || cannot_run "no scratch root"
root=$run/root
release=$(. "$base/etc/os-release" && echo "Debian ${VERSION_ID:-} ($codename)")

echo "copying the minimal $codename root"
cp -a "$base" "$root"
make_package "$build"
mkdir -p "$root/tmp/package"
cp "$deb" "$root/tmp/package/"
fetch_like_this_machine "$root"
mount_system "$root" || cannot_run "could not mount /proc, /dev and /dev/pts in the root"

# A command run in the root, in a clean environment.
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

# What apt could not meet, from its log: the lines naming a dependency
# ("kymora : Depends: libqt6core6t64 (>= 6.8.2) but it is not installable").
unmet_dependencies() {
    grep -E '^ *([^ ]+ :)? *(Pre-?Depends|Depends|Conflicts|Breaks): ' "$1" \
        | sed -E 's/^ *//; s/^([^ ]+) : /\1: /' | paste -sd ';' | sed 's/;/; /g'
}

package=$(basename "$deb")
echo "installing $package in the fresh $codename root"
timeout 900 "${in_root[@]}" apt-get update >"$work/apt.log" 2>&1 \
    || { tail -n 20 "$work/apt.log" >&2; cannot_run "apt-get update failed in the root (is the mirror reachable?)"; }
if ! timeout 900 "${in_root[@]}" sh -c 'cd /tmp/package && apt-get install -y --download-only ./kymora_*.deb' \
    >>"$work/apt.log" 2>&1; then
    tail -n 20 "$work/apt.log" >&2
    unmet=$(unmet_dependencies "$work/apt.log")
    [ -z "$unmet" ] || fail "$package cannot be installed on a fresh $release, unmet dependencies: $unmet"
    if grep -Eq '^(E|Err|W): .*(Failed to fetch|Could not resolve|Temporary failure|Unable to connect|Connection failed)' \
        "$work/apt.log"; then
        cannot_run "the root could not fetch what the package needs from the mirror"
    fi
    fail "apt-get could not install $package on a fresh $release"
fi
echo "fetched what the package needs, ${SECONDS}s into the check"
timeout 900 "${in_root[@]}" sh -c 'cd /tmp/package && apt-get install -y ./kymora_*.deb' >>"$work/apt.log" 2>&1 \
    || { tail -n 40 "$work/apt.log" >&2; fail "apt-get install ./$package failed in a fresh $release root"; }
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

echo "installed on a fresh $release: the window shows, $font is Liberation Sans, and Help opens the help document"

# --- Natively on Wayland, on Debian 13 ------------------------------------------

# The game on X is ended first: the Wayland session starts its own.
kill "$app_pid" "$watch_pid" 2>/dev/null || true
wait "$app_pid" "$watch_pid" 2>/dev/null || true
app_pid= watch_pid=
umount "$root/tmp/.X11-unix"
if [ "$codename" = trixie ]; then
    # Call site of the Wayland session (tests/e2e/wayland_session.sh ROOT): it
    # installs weston and what else it needs into the root, plays the game
    # there on Wayland and exits 0 or 1 (77 only when it cannot run, which
    # CI does not accept).
    if [ -f "$wayland_session" ]; then
        started=$SECONDS
        status=0
        bash "$wayland_session" "$root" || status=$?
        echo "wayland session: $((SECONDS - started))s"
        case $status in
        0) echo "and natively on Wayland under weston" ;;
        77)
            [ "${CI:-}" = true ] && fail "the Wayland session could not run, and CI=true wants it run"
            echo "SKIP: the Wayland session could not run (see above)"
            ;;
        *) fail "the game on Wayland failed" ;;
        esac
    else
        echo "no tests/e2e/wayland_session.sh in this tree: Wayland is not played"
    fi
fi

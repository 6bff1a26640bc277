#!/usr/bin/env bash
# Installs the Debian package on a fresh, minimal Debian root of a release,
# checks that the installed program is hardened, and plays the first minutes
# of a new user there: `apt-get install ./kymora_*.deb` in a chroot, the
# installed /usr/games/kymora started under Xvfb, its window shown,
# Liberation Sans present, and Help > Kymora Help (Alt+H, K) opening the
# help document in a window of its own.  On Debian 13
# the game is then also played natively on Wayland, by
# tests/e2e/wayland_session.sh where the tree has it.
#
#   check_fresh_debian.sh <release dir> <codename> [test name]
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

release_dir=$1
codename=$2
test_name=${3:-package_on_fresh_$codename}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/check_support.sh"
source "$here/fresh_root_support.sh"
for tool in inotifywait hardening-check; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done
wayland_session=$(realpath "$here/../e2e")/wayland_session.sh

# --- A copy of the kept minimal root, with the package installed ----------------

release_artefacts "$release_dir"
open_root "$codename"
release=$(. "$root/etc/os-release" && echo "Debian ${VERSION_ID:-} ($codename)")
cp "$deb" "$root/tmp/package/"
package=$(basename "$deb")
log=$work/apt.log

echo "installing $package in the fresh $codename root"
apt_in_root "$log" update
apt_in_root "$log" install --download-only "./$package"
echo "fetched what the package needs, ${SECONDS}s into the check"
apt_in_root "$log" install "./$package"
echo "installed with $(grep -c '^Setting up ' "$log") packages set up, ${SECONDS}s into the check"

[ -x "$root/usr/games/kymora" ] || fail "/usr/games/kymora is not installed"
[ -f "$root/usr/share/games/kymora/Zedida.riz" ] || fail "the help file is not installed"
# The installed program is hardened: PIE, stack protector, read-only
# relocations bound at start (hardening-check, from devscripts, run from
# outside the root).
hardening_check_program "$root/usr/games/kymora"

font=$(in_root fc-match -f '%{file}\n' 'Liberation Sans') || fail "fc-match failed in the root"
echo "fc-match 'Liberation Sans': $font"
case "${font##*/}" in
Liberation*) ;;
*) fail "'Liberation Sans' is answered by $font, not by a Liberation face" ;;
esac

# --- The installed game in a real X server -----------------------------------

launch_game 90
main=$window

# The help file is read by the game only when it opens its help; watch it
# from here on.
inotifywait -m -e open -e access "$root/usr/share/games/kymora/Zedida.riz" \
    >"$work/help_events" 2>"$work/inotify.log" &
watchers+=($!)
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
stop_game
kill "${watchers[@]}" 2>/dev/null || true
wait "${watchers[@]}" 2>/dev/null || true
watchers=()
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

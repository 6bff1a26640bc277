# Shared by the checks that install packages on a copy of a fresh minimal
# Debian root (scripts/debian_roots.sh); sourced after check_support.sh, as
# root.  $test_name names the check in its messages.
#
#   open_root CODENAME       copy the kept minimal root to a scratch folder,
#                            fetching as this machine does, with /proc and
#                            /dev mounted; sets $root, and removes it all
#                            when the check ends (apt's downloads go with it:
#                            checks running at once never wait for each other)
#   in_root CMD...           run a command in the root, in a clean environment
#   apt_in_root LOG ARGS...  apt-get ARGS in the root, its output added to LOG;
#                            on failure the log's end is shown and the
#                            dependencies apt could not meet are named, or
#                            the check reports that the mirror could not be
#                            reached
#   files_of PACKAGE         the paths the installed PACKAGE owns that are not
#                            folders, one a line, sorted
#   snapshot FILE            every path in the root but those of caches, logs,
#                            apt's and dpkg's own state and the home folder
#   start_x                  a private Xvfb, its socket bound into the root;
#                            sets DISPLAY
#   wait_for SECONDS WHAT CMD...
#                            run CMD until it succeeds, failing after SECONDS
#                            (and at once when the game started ends)
#   launch_game TIMEOUT      start the root's /usr/games/kymora under that
#                            Xvfb and wait, up to TIMEOUT seconds, for its
#                            window; sets $app_pid and $window, and leaves it
#                            running
#   stop_game                end the game and wait until its window is gone
#   start_game TIMEOUT       launch_game, then stop_game
#   $watchers                further pids of the check's own, ended with it

cannot_run() {
    echo "FAIL: $test_name cannot run: $*" >&2
    echo "FAIL: this check needs root, debootstrap and the apt mirror." >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    [ "${CI:-}" = true ] && cannot_run "not running as root, and CI=true wants every root-only check run"
    echo "SKIP: $test_name needs root (debootstrap, chroot and mounts); run scripts/dev.sh test as root"
    exit 77
fi
for tool in debootstrap chroot mount umount flock Xvfb xdotool; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/debian_roots.sh"

run=
root=
app_pid=
x_pid=
watchers=()
close_root() {
    local status=$? pid
    for pid in $app_pid "${watchers[@]}" $x_pid; do kill "$pid" 2>/dev/null || true; done
    [ -z "$root" ] || kill_processes_in "$root"
    wait 2>/dev/null || true
    if [ -n "$run" ]; then
        remove_root "$run" || { echo "FAIL: the scratch root $run is left mounted" >&2; status=1; }
    fi
    rm -rf "$work"
    exit "$status"
}
trap close_root EXIT
trap 'exit 1' INT TERM HUP

open_root() {
    local codename=$1 base
    base=$(base_root "$codename") || cannot_run "no minimal $codename root"
    run=$(scratch_root) || cannot_run "no scratch root"
    echo "copying the minimal $codename root"
    cp -a "$base" "$run/root"
    root=$run/root
    fetch_like_this_machine "$root"
    mount_system "$root" || cannot_run "could not mount /proc, /dev and /dev/pts in the root"
    mkdir -p "$root/tmp/package"
}

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# What apt could not meet, from its log: the lines naming a dependency
# ("kymora : Depends: libqt6core6t64 (>= 6.8.2) but it is not installable").
unmet_dependencies() {
    grep -E '^ *([^ ]+ :)? *(Pre-?Depends|Depends|Conflicts|Breaks): ' "$1" \
        | sed -E 's/^ *//; s/^([^ ]+) : /\1: /' | paste -sd ';' | sed 's/;/; /g'
}

apt_in_root() {
    local log=$1 unmet
    shift
    echo "+ apt-get $*" >>"$log"
    if ! timeout 900 chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive sh -c 'cd /tmp/package && apt-get -y "$@"' apt-get "$@" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        unmet=$(unmet_dependencies "$log")
        [ -z "$unmet" ] || fail "apt-get $* in the root: unmet dependencies: $unmet"
        if grep -Eq '^(E|Err|W): .*(Failed to fetch|Could not resolve|Temporary failure|Unable to connect|Connection failed)' "$log"; then
            cannot_run "apt-get $* in the root could not fetch from the mirror"
        fi
        fail "apt-get $* failed in the root"
    fi
}

files_of() {
    in_root dpkg-query -L "$1" | while read -r path; do
        [ -d "$root$path" ] && [ ! -L "$root$path" ] || echo "$path"
    done | sort
}

snapshot() {
    (cd "$root" && find . -xdev \
        \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run -o -path ./tmp \
        -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
        -o -path ./root \) -prune -o -print) | sed 's/^\.//' | sort >"$1"
}

start_x() {
    [ -z "$x_pid" ] || return 0
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    x_pid=$!
    wait_for 30 "Xvfb to start" test -s "$work/display"
    export DISPLAY=":$(cat "$work/display")"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
}

wait_for() {
    local seconds=$1 what=$2 deadline
    shift 2
    deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${seconds}s for $what"
        [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null \
            || { cat "$work/kymora.log" >&2; fail "the game ended while waiting for $what"; }
        sleep 0.2
    done
}

# The visible windows called $1 (a pattern), listed in $work/found.
visible() { xdotool search --onlyvisible --name "$1" >"$work/found" 2>/dev/null; }

launch_game() {
    local seconds=$1
    start_x
    chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
        HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp \
        /usr/games/kymora >"$work/kymora.log" 2>&1 &
    app_pid=$!
    wait_for "$seconds" "the game's window" visible '^Kymora$'
    window=$(head -n 1 "$work/found")
    echo "the game's window $window is shown, ${SECONDS}s into the check"
}

stop_game() {
    local pid=$app_pid
    app_pid=
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Gone before the next start looks for a window of the same name.
    local deadline=$((SECONDS + 30))
    while xdotool search --onlyvisible --name '^Kymora$' >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the game's window stayed 30s after the game ended"
        sleep 0.2
    done
}

start_game() {
    launch_game "$1"
    stop_game
}

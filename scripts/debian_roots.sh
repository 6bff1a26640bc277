# Fresh minimal Debian roots for the suites on fresh roots
# (scripts/fresh_root_suite.sh), and the mirror of this machine's apt, which
# the tarballs of scripts/debian_tarballs.sh come from too.  Sourced, not
# run; everything here but mirror_for needs root.
# Each function reports what went wrong on standard error and returns
# non-zero, and the caller says what that means for it.
#
#   roots_cache                  the folder the kept roots live in, made if need
#                                be: $KYMORA_TEST_CACHE, default /var/cache/kymora-tests
#   mirror_for CODENAME          the mirror of this machine's apt that serves CODENAME:
#                                one listed for it, else the one this machine's own
#                                release comes from (Debian's mirrors serve every release)
#   base_root CODENAME           the kept root $cache/CODENAME-minbase, made once with
#                                `mmdebstrap --variant=minbase` under a lock
#   scratch_root                 a new folder $cache/runs/<pid> for a copy of a root,
#                                after removing those of runs that died unclean
#   fetch_like_this_machine ROOT resolv.conf and the apt settings this machine fetches
#                                with; dpkg without fsync, as in any throwaway root
#   mount_system ROOT [full]     /proc, /dev, /dev/pts; with "full" also /sys and tmpfs
#                                on /dev/shm and /run
#   kill_processes_in ROOT       ends every process whose root is ROOT
#   remove_root DIR              unmounts everything below DIR, then removes it
#   mounts_under DIR             mount points at or below DIR, deepest first

roots_cache() {
    local cache=${KYMORA_TEST_CACHE:-/var/cache/kymora-tests}
    mkdir -p "$cache/runs" || return 1
    realpath "$cache"
}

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
        echo "still mounted below $dir, left in place:" >&2
        mounts_under "$dir" >&2
        return 1
    fi
    rm -rf --one-file-system "$dir"
}

# Processes whose root is the given folder: what was started there.
processes_in() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
    done
    return 0
}

kill_processes_in() {
    local pid
    for pid in $(processes_in "$1"); do kill -TERM "$pid" 2>/dev/null || true; done
    sleep 0.5
    for pid in $(processes_in "$1"); do kill -KILL "$pid" 2>/dev/null || true; done
    return 0
}

# The mirror URIs of this machine's apt that serve a suite, from the deb822
# sources or the one-line ones, in the order apt reads them.
mirrors_serving() {
    local suite=$1 f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v suite="$suite" '
            function flush() {
                if (uri != "" && enabled != "no" &&
                    (" " types " ") ~ / deb / && (" " suites " ") ~ (" " suite " ")) print uri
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
        sed -E 's/\[[^]]*\]//' "$f" | awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2 }'
    done
}

mirror_for() {
    local codename=$1 own mirror
    own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    mirror=$( (mirrors_serving "$codename"; [ -z "$own" ] || mirrors_serving "$own") | head -n 1)
    if [ -z "$mirror" ]; then
        echo "no mirror in this machine's apt sources serves $codename${own:+ or $own}" >&2
        return 1
    fi
    echo "$mirror"
}

base_root() {
    local codename=$1 cache base new mirror lock status=0
    cache=$(roots_cache) || return 1
    base=$cache/$codename-minbase
    # One run makes the root; any other waits for it.
    exec {lock}>"$cache/.lock"
    if ! flock -w 1200 "$lock"; then
        echo "another run has held $cache/.lock for 20 minutes" >&2
        exec {lock}>&-
        return 1
    fi
    if [ ! -d "$base" ]; then
        new=$base.new
        if ! remove_root "$new"; then
            echo "a half-made root is still mounted" >&2
            status=1
        elif mirror=$(mirror_for "$codename"); then
            echo "making the minimal $codename root once, in $base, from $mirror" >&2
            if timeout 1200 mmdebstrap --variant=minbase --mode=root "$codename" "$new" "$mirror" \
                >"$cache/$codename-mmdebstrap.log" 2>&1; then
                mv "$new" "$base"
            else
                tail -n 20 "$cache/$codename-mmdebstrap.log" >&2
                echo "mmdebstrap of $codename from $mirror failed (is the mirror reachable?)" >&2
                remove_root "$new" || true
                status=1
            fi
        else
            status=1
        fi
    fi
    flock -u "$lock"
    exec {lock}>&-
    [ "$status" -eq 0 ] && echo "$base"
    return "$status"
}

scratch_root() {
    local cache stale
    cache=$(roots_cache) || return 1
    # Scratch roots of earlier runs that were killed before they could clean up.
    for stale in "$cache"/runs/*; do
        [ -d "$stale" ] || continue
        kill -0 "${stale##*/}" 2>/dev/null && continue
        echo "removing the scratch root of an earlier run: $stale" >&2
        remove_root "$stale" || { echo "a stale scratch root is still mounted" >&2; return 1; }
    done
    mkdir -p "$cache/runs/$$"
    echo "$cache/runs/$$"
}

# The root resolves names and fetches as this machine's apt does, also from
# a mirror that serves a fixed, older state of the archive.
fetch_like_this_machine() {
    local root=$1 option value
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    for option in Acquire::Check-Valid-Until Acquire::Check-Date; do
        value=$(apt-config dump "$option" | sed -n "s/^$option \"\(.*\)\";\$/\1/p")
        [ -z "$value" ] || echo "$option \"$value\";" >>"$root/etc/apt/apt.conf.d/50this-machine"
    done
    # The root is thrown away after one run: dpkg need not wait for each
    # file to reach the disk (as sbuild's and mmdebstrap's own chroots do).
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/kymora-throwaway"
}

mount_system() {
    local root=$1
    mount -t proc proc "$root/proc" &&
        mount --bind /dev "$root/dev" &&
        mount --bind /dev/pts "$root/dev/pts" || return 1
    if [ "${2:-}" = full ]; then
        mount -t sysfs sysfs "$root/sys" &&
            mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" &&
            mount -t tmpfs -o mode=755 tmpfs "$root/run" || return 1
    fi
}

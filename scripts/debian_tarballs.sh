# Fresh Debian roots as mmdebstrap tarballs, made as a user who is not root
# in a user namespace (mmdebstrap's unshare mode), for the tools that unpack
# one: sbuild's unshare mode and autopkgtest's unshare server, which run as
# that user too, and piuparts, which runs as root.  Sourced, not run.
#
#   tarball_user           the user the tools run as: the caller, or, for
#                          root, KYMORA_SBUILD_USER (default kymora-build),
#                          which `scripts/dev.sh test` makes; sets $tb_user,
#                          $tb_home and $as_tb_user (the command prefix that
#                          runs as that user).  Returns 1 with the reason on
#                          standard error when there is no such user or it
#                          has no subordinate ids.
#   kept_tarball VARIANT SUITE
#                          the path of the tarball of SUITE made with
#                          `mmdebstrap --variant=VARIANT --mode=unshare` from
#                          the mirror this machine's apt uses, kept in the
#                          user's cache where the tool looks for it
#                          (buildd: ~/.cache/sbuild/SUITE-ARCH.tar.zst, for
#                          sbuild; minbase: ~/.cache/autopkgtest/SUITE-ARCH.tar;
#                          piuparts: minbase as ~/.cache/piuparts/SUITE-ARCH.tar.gz,
#                          the gzip piuparts unpacks),
#                          made once under a lock and again when older than
#                          KYMORA_TARBALL_DAYS (default 7) days.  Its apt
#                          takes a Release file past its Valid-Until: a
#                          mirror that serves a fixed state of the archive
#                          serves an expired unstable.
#   user_copy FILE...      a folder of the user's own holding copies of the
#                          files (autopkgtest links what it is given, which
#                          the kernel refuses for another user's files);
#                          removed by the caller

source "$(dirname "${BASH_SOURCE[0]}")/debian_roots.sh"

tarball_user() {
    as_tb_user=()
    if [ "$(id -u)" -eq 0 ]; then
        tb_user=${KYMORA_SBUILD_USER:-kymora-build}
        if ! id "$tb_user" >/dev/null 2>&1; then
            echo "no user $tb_user to run sbuild and autopkgtest as (scripts/dev.sh test makes it as root)" >&2
            return 1
        fi
        as_tb_user=(runuser -u "$tb_user" --)
    else
        tb_user=$(id -un)
    fi
    if ! grep -q "^$tb_user:" /etc/subuid || ! grep -q "^$tb_user:" /etc/subgid; then
        echo "$tb_user has no subordinate ids in /etc/subuid and /etc/subgid" >&2
        return 1
    fi
    tb_home=$(getent passwd "$tb_user" | cut -d: -f6)
}

kept_tarball() {
    local variant=$1 suite=$2 arch path mirror status=0
    arch=$(dpkg --print-architecture)
    case $variant in
    buildd) path=$tb_home/.cache/sbuild/$suite-$arch.tar.zst ;;
    minbase) path=$tb_home/.cache/autopkgtest/$suite-$arch.tar ;;
    piuparts) path=$tb_home/.cache/piuparts/$suite-$arch.tar.gz variant=minbase ;;
    *) echo "kept_tarball: no variant $variant" >&2; return 1 ;;
    esac
    mirror=$(mirror_for "$suite" 2>/dev/null || mirror_for bookworm) || return 1
    # shellcheck disable=SC2016
    "${as_tb_user[@]}" env -C "$tb_home" HOME="$tb_home" bash -c '
        set -e
        variant=$1 suite=$2 path=$3 mirror=$4 days=$5
        # Locks and logs lie apart: sbuild takes any file named like the
        # tarball for one.
        state=$HOME/.cache/kymora-tarballs
        log=$state/$(basename "$path").log
        mkdir -p "$(dirname "$path")" "$state"
        exec 9>"$state/lock"
        flock -w 1200 9
        if [ ! -f "$path" ] || [ ! -s "$path" ] || [ -n "$(find "$path" -mtime "+$days")" ]; then
            rm -rf "$path"
            echo "making the $variant tarball of $suite, $path, from $mirror" >&2
            # The new tarball keeps the name'"'"'s ending, which tells mmdebstrap
            # the format.
            new=$(dirname "$path")/new-$(basename "$path")
            rm -rf "$new"
            timeout 1200 mmdebstrap --quiet --variant="$variant" --mode=unshare \
                --aptopt="Acquire::Check-Valid-Until \"false\"" "$suite" "$new" "$mirror" >"$log" 2>&1 \
                || { tail -n 20 "$log" >&2; rm -rf "$new"; exit 1; }
            mv "$new" "$path"
        fi' _ "$variant" "$suite" "$path" "$mirror" "${KYMORA_TARBALL_DAYS:-7}" || status=$?
    [ "$status" -eq 0 ] || { echo "mmdebstrap could not make the $variant tarball of $suite from $mirror" >&2; return 1; }
    echo "$path"
}

user_copy() {
    local dir
    dir=$(mktemp -d)
    cp "$@" "$dir/"
    chown -R "$tb_user" "$dir"
    echo "$dir"
}

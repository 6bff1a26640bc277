#!/usr/bin/env bash
# The test command once more, from a clean clone on a fresh machine of one
# Debian release.  `scripts/dev.sh test` runs this for its own release and
# then for the other one (Debian 13 when this machine runs 12, and 12 when it
# runs 13): a fresh machine has only what the command installs, where this
# one may have more, or other versions (a Node.js of its own, say).
#
#   scripts/fresh_root_suite.sh bookworm|trixie|CODENAME
#
# A clean clone of this tree's HEAD (uncommitted changes are not in it) runs
# `scripts/dev.sh test` inside a fresh minimal root of that release: a copy of
# the root mmdebstrap made once from apt's mirror and kept in
# $KYMORA_TEST_CACHE (scripts/debian_roots.sh), with /proc, /sys, /dev,
# /dev/pts and tmpfs on /dev/shm and /run mounted.  There the set-up installs
# that release's packages, builds, and runs the whole suite with its X server,
# openbox, Wayland, AT-SPI and Orca tests, the web build's and the Windows
# build's.  KYMORA_NESTED=1 tells it to stop there: no sanitizer or fuzzing
# phase, no release and its Debian QA (the host runs those: sbuild builds the
# source package on fresh tarballs of each release, piuparts and autopkgtest
# install it on fresh roots of each), and no further fresh root.
#
# Needs root: without it, it is skipped (exit 77) with the reason, unless
# CI=true, where it fails.
set -euo pipefail

tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$tree/scripts/debian_roots.sh"

release=${1:-}
fail() { echo "FAIL: the $release suite on a fresh root: $*" >&2; exit 1; }
[[ $release =~ ^[a-z]+$ ]] || fail "usage: $0 CODENAME (bookworm, trixie, ...)"

if [ "$(id -u)" -ne 0 ]; then
    [ "${CI:-}" = true ] && fail "not running as root, and CI=true wants every root-only check run"
    echo "SKIP: the $release suite needs root (mmdebstrap, chroot and mounts); run scripts/dev.sh test as root"
    exit 77
fi
for tool in mmdebstrap chroot mount umount flock git; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/dev.sh installs it)"
done

run=
root=
cleanup() {
    local status=$?
    if [ -n "$root" ]; then
        kill_processes_in "$root"
        wait 2>/dev/null || true
    fi
    if [ -n "$run" ]; then
        remove_root "$run" || { echo "FAIL: the scratch root $run is left mounted" >&2; status=1; }
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

cache=$(roots_cache) || fail "no folder for the kept roots"
base=$(base_root "$release") || fail "no minimal $release root"
run=$(scratch_root) || fail "no scratch root"
root=$run/root

echo "copying the minimal $release root"
cp -a "$base" "$root"
fetch_like_this_machine "$root"
mount_system "$root" full || fail "could not mount the system folders in the root"

# The kept roots, shared: the nested package check copies the same minimal
# root from the same place.  The packages apt fetches there are kept for the
# next run, one folder per release.
mkdir -p "$root$cache" "$cache/apt-archives/$release/partial"
mount --bind "$cache" "$root$cache"
mount --bind "$cache/apt-archives/$release" "$root/var/cache/apt/archives"

if [ -n "$(git -C "$tree" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "NOTE: the $release suite tests the commit $(git -C "$tree" rev-parse --short HEAD); uncommitted changes are not in it"
fi
git clone --quiet --no-hardlinks "$tree" "$root/src/kymora"
echo "testing $(git -C "$root/src/kymora" log -1 --format='%h %s') on $release"

# npm in the root trusts the certificates this machine's npm trusts: a
# machine that reaches the registry through an inspecting proxy has that
# proxy's authority in its bundle, which the root's own store lacks.
npm_trust=()
host_bundle=$(npm config get cafile 2>/dev/null || true)
[ -f "$host_bundle" ] || host_bundle=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt}
if [ -f "$host_bundle" ]; then
    mkdir -p "$root/etc/ssl"
    cp -L "$host_bundle" "$root/etc/ssl/kymora-host-ca.crt"
    npm_trust=(NODE_EXTRA_CA_CERTS=/etc/ssl/kymora-host-ca.crt npm_config_cafile=/etc/ssl/kymora-host-ca.crt)
fi

chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" "${npm_trust[@]}" \
    KYMORA_NESTED=1 KYMORA_TEST_CACHE="$cache" KYMORA_FUZZ_SECONDS="${KYMORA_FUZZ_SECONDS:-}" \
    bash -c 'cd /src/kymora && scripts/dev.sh test' \
    || fail "scripts/dev.sh test failed on $release"
echo "the $release suite passed"

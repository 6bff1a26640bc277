#!/usr/bin/env bash
# Makes the release artefacts of this tree in one folder:
#
#   kymora_<version>~debNN_<arch>.deb   the Debian package for this machine's release
#   kymora-site-<version>.tar.gz        the site, one folder of static files
#   SHA256SUMS                          the checksums of both, for `sha256sum -c`
#
#   scripts/release.sh [output folder]      (default: out/ in the tree)
#
# `scripts/dev.sh package` installs what this needs, then runs it.  The
# builds live in build-release/ and build-release-web/ beside the tree's
# other builds; a missing one is made, a stale one is brought up to date,
# and one made by a tree in another folder is made again.
#
# The artefacts are reproducible: the same commit gives the same bytes in
# any folder, at any time and under any umask.  Every time stamp in them is
# SOURCE_DATE_EPOCH: the time of the last commit when the tree is a git
# checkout, else the value from the environment, else the release date.
# The compiler writes no build path (see cmake/Reproducible.cmake), the
# package's files and folders get fixed modes, and the site's tarball is
# sorted, owned by root and compressed without a name or time.
#
# KYMORA_RELEASE_BUILD_DIR and KYMORA_RELEASE_WEB_BUILD_DIR name other build
# folders; extra arguments for the package build's configuration can be put
# in KYMORA_RELEASE_CMAKE_ARGS (one a word).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/out}
build=${KYMORA_RELEASE_BUILD_DIR:-$root/build-release}
web_build=${KYMORA_RELEASE_WEB_BUILD_DIR:-$root/build-release-web}
read -r -a extra_args <<<"${KYMORA_RELEASE_CMAKE_ARGS:-}"

fail() { echo "release: $*" >&2; exit 1; }

for tool in cmake ninja cpack dpkg-shlibdeps file emcc node tar gzip sha256sum; do
    command -v "$tool" >/dev/null \
        || fail "$tool is not installed; scripts/dev.sh package installs what the release needs"
done

# --- The time every artefact carries --------------------------------------------

if git -C "$root" rev-parse --git-dir >/dev/null 2>&1 && epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null) \
    && [ -n "$epoch" ]; then
    if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
        echo "NOTE: the tree has uncommitted changes; the artefacts carry the time of the last commit all the same"
    fi
elif [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    epoch=$SOURCE_DATE_EPOCH
else
    released=$(sed -n 's/^set(KYMORA_RELEASE_DATE "\([0-9-]*\)")$/\1/p' "$root/cmake/KymoraSettings.cmake")
    epoch=$(date -u -d "$released" +%s) || fail "no commit, no SOURCE_DATE_EPOCH and no release date to take the time from"
fi
[[ $epoch =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH must be a whole number of seconds, not '$epoch'"
export SOURCE_DATE_EPOCH=$epoch
# Tools that look at these write the same bytes wherever they run.
export LC_ALL=C.UTF-8 TZ=UTC
# Files and folders that the build and cpack make get the same modes under
# any user's umask (as dpkg-buildpackage does).
umask 022

# --- Builds -------------------------------------------------------------------------

# A build folder configured from another tree cannot be reused (CMake refuses
# it): it is made again from scratch.
fresh_if_moved() {
    local dir=$1 home
    [ -f "$dir/CMakeCache.txt" ] || return 0
    home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$dir/CMakeCache.txt")
    if [ "$home" != "$root" ]; then
        echo "$dir was configured for $home; making it again"
        rm -rf "$dir"
    fi
}
fresh_if_moved "$build"
fresh_if_moved "$web_build"

echo "=== the game, in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKYMORA_BUILD_TESTS=OFF -DKYMORA_BUILD_BENCHMARKS=OFF -DKYMORA_RELATIVE_PATHS=ON "${extra_args[@]}" >/dev/null
cmake --build "$build"

echo "=== the site, in $web_build"
(cd "$root" && NODE_PATH=/usr/share/nodejs cmake --preset web -B "$web_build" -DKYMORA_BUILD_TESTS=OFF >/dev/null)
NODE_PATH=/usr/share/nodejs cmake --build "$web_build"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ -f "$web_build/site/index.html" ] || fail "the web build made no site in $web_build/site"

# --- Artefacts ------------------------------------------------------------------------

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/kymora_*.deb "$out"/kymora-site-*.tar.gz "$out/SHA256SUMS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "=== the package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
debs=("$work"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made not one package but: ${debs[*]}"
deb=$(basename "${debs[0]}")
cp "${debs[0]}" "$out/$deb"

echo "=== the site's tarball"
site=kymora-site-$version
cp -r "$web_build/site" "$work/$site"
# The modes a host serves: files readable by all, folders open to all,
# whatever umask the build ran under.
tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode='u=rwX,go=rX' \
    -C "$work" "$site" | gzip -9 -n >"$out/$site.tar.gz"

(cd "$out" && sha256sum "$deb" "$site.tar.gz" >SHA256SUMS)
KYMORA_WINDOWS_SUMS=SHA256SUMS "$root/scripts/windows_release.sh" "$out"

echo
echo "The release artefacts of Kymora $version are in $out:"
(cd "$out" && ls -l "$deb" "$site.tar.gz" SHA256SUMS | awk '{ printf "  %-44s %9s bytes\n", $NF, $5 }')
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T UTC'))"

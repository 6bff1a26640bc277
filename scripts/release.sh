#!/usr/bin/env bash
# Makes the release artefacts of this tree's last commit in one folder:
#
#   kymora-<version>.tar.gz                  the upstream source, from the commit,
#                                            under the name debian/watch looks for
#   kymora_<version>.orig.tar.gz             the same bytes, as the source package names them
#   kymora_<version>-<rev>~debNN.dsc         the Debian source package for this
#   kymora_<version>-<rev>~debNN.debian.tar.xz   machine's release (12 or 13)
#   kymora_<version>-<rev>~debNN_<arch>.deb  the game, built from that source
#   kymora-dbgsym_<...>_<arch>.deb           its debug symbols
#   kymora_<...>_<arch>.buildinfo            how and where the packages were built
#   kymora_<...>_<arch>.changes              the upload, ready for signing
#   kymora-site-<version>.tar.gz             the site, one folder of static files
#   kymora-<version>-screenshot.png          the screenshot the metainfo shows
#   SHA256SUMS                               the checksums of them all, for `sha256sum -c`
#
#   scripts/release.sh [output folder]      (default: out/ in the tree)
#
# `scripts/dev.sh package` installs what this needs, then runs it.
#
# The upstream tarball is `git archive` of the commit without debian/, so
# the same commit gives the same bytes anywhere (LICENSE is in it).  The
# source package is that tarball unpacked with the commit's debian/, whose
# changelog gets one entry more here: the version with ~debNN and this
# release's codename, dated by the commit (on Debian 12 its control file
# names that release's policy version too).  ~deb12 sorts below ~deb13, so
# Debian 13's package upgrades Debian 12's.  dpkg-buildpackage then builds
# the source and binary packages, with the Debian build's tests unless
# DEB_BUILD_OPTIONS says nocheck.
#
# Every time stamp in the artefacts but the .buildinfo's Build-Date is
# SOURCE_DATE_EPOCH, the time of the last commit.  The packages are built in
# build-release/ and the site in build-release-web/, beside the tree's other
# builds (KYMORA_RELEASE_BUILD_DIR and KYMORA_RELEASE_WEB_BUILD_DIR name other
# folders): the source is unpacked afresh into the first each time, and the
# site's build is brought up to date from it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/out}
build=${KYMORA_RELEASE_BUILD_DIR:-$root/build-release}
web_build=${KYMORA_RELEASE_WEB_BUILD_DIR:-$root/build-release-web}

fail() { echo "release: $*" >&2; exit 1; }

for tool in git dpkg-buildpackage dpkg-parsechangelog dh cmake ninja emcc node tar gzip sha256sum; do
    command -v "$tool" >/dev/null \
        || fail "$tool is not installed; scripts/dev.sh package installs what the release needs"
done
git -C "$root" rev-parse --verify -q HEAD >/dev/null || fail "$root is not a git checkout with a commit"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "NOTE: the tree has uncommitted changes; the release is made of the commit $(git -C "$root" rev-parse --short HEAD) alone"
fi

# --- What the release is ---------------------------------------------------------

epoch=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH=$epoch
# Tools that look at these write the same bytes wherever they run.
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

version=$(git -C "$root" show HEAD:CMakeLists.txt | sed -n 's/^project(Kymora VERSION \([0-9.]*\) .*/\1/p')
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
mkdir -p "$build"
work=$(cd "$build" && pwd)
rm -rf "${work:?}"/kymora[-_]* "$work/changelog" "$work/build.log"
git -C "$root" show HEAD:debian/changelog >"$work/changelog"
debian_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "${debian_version%-*}" = "$version" ] \
    || fail "debian/changelog's newest entry is $debian_version, not of the program's version $version"

os_id=$(. /etc/os-release && echo "${ID:-}")
os_version=$(. /etc/os-release && echo "${VERSION_ID:-}")
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ "$os_id" = debian ] && [[ $os_version =~ ^[0-9]+$ ]] && [ -n "$codename" ] \
    || fail "the release is built on a numbered Debian release, 12 or later, not on ${os_id:-?} ${os_version:-$codename}"
package_version=$debian_version~deb$os_version

# --- The upstream tarball and the source package -----------------------------------

orig=kymora_$version.orig.tar.gz
source_dir=$work/kymora-$version
echo "=== $orig, from $(git -C "$root" log -1 --format='%h (%cd)' --date=iso-strict-local)"
git -C "$root" archive --format=tar --prefix="kymora-$version/" HEAD -- . ':(exclude)debian' \
    | gzip -9 -n >"$work/$orig"
tar -xzf "$work/$orig" -C "$work"
git -C "$root" archive --format=tar HEAD debian | tar -x -C "$source_dir"

# debian/control is written for unstable: the newest Debian policy (4.7.4),
# and no Priority or Rules-Requires-Root fields, whose values there are the
# defaults.  The build for an older release names that release's newest
# policy (Debian 13: 4.7.2, Debian 12: 4.6.2), and the fields its lintian
# asks for (Priority on both, Rules-Requires-Root on 12).
adapt_control() {
    local policy=$1 control=$source_dir/debian/control
    shift
    awk -v policy="$policy" -v fields="$(printf '%s\n' "$@")" '
        /^Standards-Version: / { $0 = "Standards-Version: " policy }
        /^Maintainer: / && !done { print fields; done = 1 }
        { print }' "$control" >"$control.new"
    mv "$control.new" "$control"
}
case $os_version in
12) adapt_control 4.6.2 'Priority: optional' 'Rules-Requires-Root: no' ;;
13) adapt_control 4.7.2 'Priority: optional' ;;
esac
maintainer=$(sed -n 's/^Maintainer: //p' "$source_dir/debian/control")
{
    printf 'kymora (%s) %s; urgency=medium\n\n' "$package_version" "$codename"
    printf '  * Built for Debian %s (%s).\n\n' "$os_version" "$codename"
    printf ' -- %s  %s\n\n' "$maintainer" "$(date -u -R -d "@$epoch")"
    cat "$work/changelog"
} >"$source_dir/debian/changelog"

echo "=== the source and binary packages $package_version (dpkg-buildpackage)"
(cd "$source_dir" && dpkg-buildpackage -us -uc -sa -J"$(nproc)") >"$work/build.log" 2>&1 \
    || { tail -n 60 "$work/build.log" >&2; fail "dpkg-buildpackage failed; its whole log is $work/build.log"; }
grep -E '^(dpkg-buildpackage|dpkg-genchanges|dpkg-source): ' "$work/build.log" | grep -v ' info: ' || true

# --- The site ------------------------------------------------------------------------

if [ -f "$web_build/CMakeCache.txt" ] \
    && [ "$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$web_build/CMakeCache.txt")" != "$source_dir" ]; then
    rm -rf "$web_build"
fi
echo "=== the site, in $web_build"
# Built from the unpacked upstream tarball, the commit alone.
(cd "$source_dir" && NODE_PATH=/usr/share/nodejs cmake --preset web -B "$web_build" -DKYMORA_BUILD_TESTS=OFF >/dev/null)
NODE_PATH=/usr/share/nodejs cmake --build "$web_build"
[ -f "$web_build/site/index.html" ] || fail "the web build made no site in $web_build/site"
site=kymora-site-$version
cp -r "$web_build/site" "$work/$site"
# The licence asks for its notice in every copy.
cp "$source_dir/LICENSE" "$work/$site/LICENSE"
# The modes a host serves: files readable by all, folders open to all.
tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode='u=rwX,go=rX' \
    -C "$work" "$site" | gzip -9 -n >"$work/$site.tar.gz"

# --- Artefacts ------------------------------------------------------------------------

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/kymora_* "$out"/kymora-dbgsym_* "$out"/kymora-[0-9]*.tar.gz "$out"/kymora-*-screenshot.png "$out"/kymora-site-*.tar.gz "$out/SHA256SUMS"
stem=kymora_${package_version}
arch=$(dpkg --print-architecture)
# The upstream tarball as upstream publishes it, the name debian/watch
# looks for, and as the Debian source package names it: the same bytes.
upstream_tarball=kymora-$version.tar.gz
cp "$work/$orig" "$work/$upstream_tarball"
# The screenshot the metainfo names, beside the tarballs on the download page.
screenshot=kymora-$version-screenshot.png
cp "$source_dir/docs/screenshot.png" "$work/$screenshot"
artefacts=("$upstream_tarball" "$orig" "$stem.dsc" "$stem.debian.tar.xz" "${stem}_$arch.deb"
    "kymora-dbgsym_${package_version}_$arch.deb" "${stem}_$arch.buildinfo" "${stem}_$arch.changes"
    "$site.tar.gz" "$screenshot")
for a in "${artefacts[@]}"; do
    [ -f "$work/$a" ] || fail "the build made no $a"
    cp "$work/$a" "$out/"
done
(cd "$out" && sha256sum "${artefacts[@]}" >SHA256SUMS)
KYMORA_WINDOWS_SUMS=SHA256SUMS "$root/scripts/windows_release.sh" "$out"

echo
echo "The release artefacts of Kymora $version ($package_version) are in $out:"
(cd "$out" && ls -l "${artefacts[@]}" SHA256SUMS | awk '{ printf "  %-52s %9s bytes\n", $NF, $5 }')
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T UTC'))"

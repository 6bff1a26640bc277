#!/usr/bin/env bash
# The package's life on a fresh minimal root of a Debian release, as the
# archive's own QA tries it: the previous version installs, the new one
# upgrades it, and removing and then purging it leaves no file of its own
# and nothing else behind.
#
#   check_package_lifecycle.sh <build dir> <codename> [test name]
#
# The previous version is this build's package under a lower version
# (<version>~~previous~debNN): the same files, so the upgrade is tried
# for its order of versions and its files, not for changes between real
# releases.  The root starts with the package's dependencies installed; a
# list of every path in it then (but caches, logs, apt's and dpkg's state
# and root's home) must be the same after the purge.
# Needs root, as check_fresh_debian.sh does (skipped without it, failed
# without it when CI=true).
set -euo pipefail

build=$1
codename=$2
test_name=${3:-package_lifecycle_$codename}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/check_support.sh"
source "$here/fresh_root_support.sh"

make_package "$build"
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%%~*}
suffix=${version#"$upstream"}
previous_version="$upstream~~previous$suffix"
dpkg --compare-versions "$previous_version" lt "$version" \
    || fail "$previous_version does not sort below $version"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/previous" \
    -D "CPACK_DEBIAN_PACKAGE_VERSION=$previous_version" >"$work/cpack-previous.log" 2>&1 \
    || { cat "$work/cpack-previous.log"; fail "cpack could not make the previous version"; }
previous=$(ls "$work"/previous/*.deb)
[ "$(dpkg-deb -f "$previous" Version)" = "$previous_version" ] || fail "the previous package is not $previous_version"

open_root "$codename"
cp "$deb" "$previous" "$root/tmp/package/"
new_file=$(basename "$deb")
previous_file=$(basename "$previous")
log=$work/apt.log

status_of() { in_root dpkg-query -W -f='${Status} ${Version}' kymora 2>/dev/null || echo "unknown"; }

echo "installing what the package depends on in the fresh $codename root"
apt_in_root "$log" update
apt_in_root "$log" satisfy --no-install-recommends "$(dpkg-deb -f "$deb" Depends)"
snapshot "$work/before"

echo "installing $previous_file"
apt_in_root "$log" install --no-install-recommends "./$previous_file"
[ "$(status_of)" = "install ok installed $previous_version" ] || fail "after installing $previous_file: $(status_of)"
files_of kymora >"$work/previous_files"
[ -s "$work/previous_files" ] || fail "the previous version owns no file"

echo "upgrading to $new_file"
apt_in_root "$log" install --no-install-recommends "./$new_file"
[ "$(status_of)" = "install ok installed $version" ] || fail "after the upgrade: $(status_of)"
grep -q "^Unpacking kymora ($version) over ($previous_version)" "$log" \
    || fail "apt did not unpack $version over $previous_version: $(grep '^Unpacking kymora' "$log")"
files_of kymora >"$work/new_files"
while read -r path; do
    [ -e "$root$path" ] || fail "$path of the new version is missing after the upgrade"
done <"$work/new_files"
comm -23 "$work/previous_files" "$work/new_files" | while read -r path; do
    [ ! -e "$root$path" ] && [ ! -L "$root$path" ] || fail "$path of the previous version is left after the upgrade"
done

echo "removing it"
apt_in_root "$log" remove kymora
case $(status_of) in
"deinstall ok config-files "* | "unknown ok not-installed "* | unknown) ;;
*) fail "after apt-get remove: $(status_of)" ;;
esac
left=$(while read -r path; do [ ! -e "$root$path" ] && [ ! -L "$root$path" ] || echo "$path"; done <"$work/new_files")
[ -z "$left" ] || fail "apt-get remove left files of the package: $left"

echo "purging it"
in_root dpkg --purge kymora >>"$log" 2>&1 || { tail -n 20 "$log" >&2; fail "dpkg --purge kymora failed"; }
case $(status_of) in
"unknown ok not-installed "* | unknown) ;;
*) fail "after the purge dpkg still knows kymora: $(status_of)" ;;
esac
leftover=$(ls "$root"/var/lib/dpkg/info/kymora.* 2>/dev/null || true)
[ -z "$leftover" ] || fail "dpkg keeps files of the purged package: $leftover"
snapshot "$work/after"
if ! diff -U0 "$work/before" "$work/after" >"$work/changes"; then
    cat "$work/changes" >&2
    fail "the root differs from before the installation ('+' is left behind, '-' is gone)"
fi
echo "$previous_version installs, $version upgrades it, and remove and purge leave the root as it was"

#!/usr/bin/env bash
# The upgrade of a Debian 12 machine's game to Debian 13's: on a fresh
# minimal Debian 13 root, the Debian 12 package installs and its game
# starts, then the Debian 13 package upgrades it; the game starts again, and
# no file of the old package is left that the new one does not own.
#
#   check_release_upgrade.sh <release dir> [test name]
#
# One package is this build's, the other comes from a build on the other
# release, named by KYMORA_PEER_PACKAGE: scripts/fresh_root_suite.sh hands
# the host's package to the other release's suite, which builds the other
# one itself, so the check runs there on a Debian 12 host and on a Debian 13
# host alike.  Without KYMORA_PEER_PACKAGE it is skipped with that reason.
# Needs root, as check_fresh_debian.sh does.
set -euo pipefail

release_dir=$1
test_name=${2:-package_release_upgrade}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/check_support.sh"

peer=${KYMORA_PEER_PACKAGE:-}
if [ -z "$peer" ]; then
    echo "SKIP: $test_name needs the other Debian release's package in KYMORA_PEER_PACKAGE;" \
        "the other release's suite on a fresh root (scripts/fresh_root_suite.sh) runs it"
    exit 77
fi
[ -f "$peer" ] || fail "KYMORA_PEER_PACKAGE names $peer, which is not a file"
source "$here/fresh_root_support.sh"

release_artefacts "$release_dir"
old= new=
for package in "$deb" "$peer"; do
    case $(dpkg-deb -f "$package" Version) in
    *~deb12) old=$package ;;
    *~deb13) new=$package ;;
    esac
done
[ -n "$old" ] && [ -n "$new" ] \
    || fail "need a ~deb12 and a ~deb13 package, have $(dpkg-deb -f "$deb" Version) and $(dpkg-deb -f "$peer" Version)"
old_version=$(dpkg-deb -f "$old" Version)
new_version=$(dpkg-deb -f "$new" Version)

open_root trixie
cp "$old" "$new" "$root/tmp/package/"
log=$work/apt.log
status_of() { in_root dpkg-query -W -f='${Status} ${Version}' kymora 2>/dev/null || echo "unknown"; }

echo "installing the Debian 12 package $(basename "$old") on a fresh Debian 13 root"
apt_in_root "$log" update
apt_in_root "$log" install "./$(basename "$old")"
[ "$(status_of)" = "install ok installed $old_version" ] || fail "after installing $old_version: $(status_of)"
in_root dpkg-query -L kymora | sort >"$work/old_paths"
files_of kymora >"$work/old_files"
start_game 90

echo "upgrading to the Debian 13 package $(basename "$new")"
apt_in_root "$log" install "./$(basename "$new")"
[ "$(status_of)" = "install ok installed $new_version" ] || fail "after the upgrade: $(status_of)"
grep -q "^Unpacking kymora ($new_version) over ($old_version)" "$log" \
    || fail "apt did not upgrade $old_version to $new_version: $(grep '^Unpacking kymora' "$log")"
files_of kymora >"$work/new_files"
comm -23 "$work/old_files" "$work/new_files" | while read -r path; do
    [ ! -e "$root$path" ] && [ ! -L "$root$path" ] || fail "$path of the Debian 12 package is left after the upgrade"
done
while read -r path; do
    [ -e "$root$path" ] || fail "$path of the Debian 13 package is missing"
done <"$work/new_files"
# dpkg remembers no file list of the old version: each path it knows for
# kymora is one of the new package's.
dpkg-deb -c "$new" | awk '{ print substr($6, 2) }' | sed 's|/$||; /^$/d' | sort >"$work/new_contents"
comm -23 <(sed 's|/$||' "$work/new_files") "$work/new_contents" >"$work/stray"
[ ! -s "$work/stray" ] || fail "dpkg still lists paths the Debian 13 package does not have: $(paste -sd' ' "$work/stray")"
start_game 90
echo "$old_version upgrades to $new_version on Debian 13, and the game starts before and after"

#!/usr/bin/env bash
# Every time stamp in the release's archives is the time of the commit it is
# made of (SOURCE_DATE_EPOCH): the files in the upstream tarball, the
# debian/ tarball, both packages and the site's tarball.  reprotest shows
# that two builds agree; this shows that what they agree on is the commit's
# time, not a time of the build or of the checkout.  (The .buildinfo's
# Build-Date alone tells when the build ran, as it should.)
#
#   check_release_times.sh <release dir> <source dir>
set -euo pipefail

dir=$1
source_dir=$2

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
need_tools git dpkg-deb tar xz
release_artefacts "$dir"

epoch=$(git -C "$source_dir" log -1 --format=%ct)
expected=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
times() { tar -tv --full-time --utc "$@" | awk '{ print $4 " " $5 }' | sort -u; }
debian_tarball=${dsc%.dsc}.debian.tar.xz
status=0
for archive in "$orig" "$debian_tarball" "$site" "$deb" "$dbgsym"; do
    case $archive in
    *.deb) found=$(dpkg-deb --fsys-tarfile "$archive" | times -f -; dpkg-deb --ctrl-tarfile "$archive" | times -f -) ;;
    *.tar.xz) found=$(times -J -f "$archive") ;;
    *) found=$(times -z -f "$archive") ;;
    esac
    found=$(sort -u <<<"$found")
    if [ "$found" != "$expected" ]; then
        echo "$(basename "$archive") carries the times $(paste -sd, <<<"$found"), not only the commit's $expected" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] || fail "the release carries times other than the commit's"
echo "every file in the release's archives is dated $expected, the commit's time"

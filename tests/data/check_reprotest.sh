#!/usr/bin/env bash
# reprotest on the release's source package: it builds the .dsc twice on
# this machine (reprotest's null virtualisation server), the second time
# with every variation that works here (see docs/testing.md), and compares
# the binary packages byte for byte; when they differ, diffoscope shows
# where.  Both builds leave the tests out (nocheck): the release's own build
# runs them.
#
#   check_reprotest.sh <release dir>
# Fails, rather than skipping, when reprotest is not installed.  Run as
# root, as reprotest's user and domain variations need it.
set -euo pipefail

release_dir=$1

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
need_tools reprotest dpkg-buildpackage diffoscope faketime disorderfs
release_artefacts "$release_dir"

if [ "$(id -u)" -ne 0 ]; then
    [ "${CI:-}" = true ] && fail "not running as root, and CI=true wants every root-only check run"
    echo "SKIP: reprotest's variations of the user and the host name need root; run scripts/dev.sh test as root"
    exit 77
fi

# Every variation but user_group: reprotest 0.7.23 runs the second build as
# another user through `sudo -h localhost`, which Debian 12's sudo refuses.
# The second build's clock runs 400 days ahead (left to itself, reprotest
# now and then lets it keep the real time).
variations=${KYMORA_REPROTEST_VARY:-+all,-user_group,time.faketimes+=+400days}
cp "$dsc" "$orig" "${dsc%.dsc}.debian.tar.xz" "$work/"
status=0
# reprotest builds the .dsc with `dpkg-source -x` and `dpkg-buildpackage -b`,
# in an environment that keeps these two.
(cd "$work" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
    timeout 3000 reprotest --verbosity 1 --store-dir "$work/store" --min-cpus=2 \
    --variations="$variations" "$(basename "$dsc")" -- null) >"$work/reprotest.log" 2>&1 || status=$?
grep -E '^INFO:reprotest(\.build)?:(build "|[A-Z_]+ variation)|^(WARNING|ERROR):' "$work/reprotest.log" | cut -c1-200 || true
case $status in
0) ;;
1)
    sed -n '/^=*$/,$p' "$work/reprotest.log" | tail -n 150 >&2
    fail "reprotest: the packages differ between two builds of $(basename "$dsc")"
    ;;
*)
    grep -v '^\[' "$work/reprotest.log" | tail -n 60 >&2
    fail "reprotest could not build $(basename "$dsc") (exit $status)"
    ;;
esac
grep -qx 'Reproduction successful' "$work/reprotest.log" || fail "reprotest did not report a successful reproduction"
echo "reprotest: two builds of $(basename "$dsc") under the variations $variations give the same packages"

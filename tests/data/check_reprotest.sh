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

variations=${KYMORA_REPROTEST_VARY:-+all}
cp "$dsc" "$orig" "${dsc%.dsc}.debian.tar.xz" "$work/"
status=0
(cd "$work" && timeout 3000 reprotest --verbosity 1 --store-dir "$work/store" \
    --variations="$variations" --min-cpus=2 \
    --build-command 'DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage --no-sign -b -Pnocheck' \
    "$(basename "$dsc")" '../*.deb' -- null) >"$work/reprotest.log" 2>&1 || status=$?
grep -E '^(Reproducible|=======|reprotest:|WARNING|ERROR)|Repeating|: (PASS|FAIL)' "$work/reprotest.log" | tail -n 20 || true
if [ "$status" -ne 0 ]; then
    tail -n 120 "$work/reprotest.log" >&2
    fail "reprotest: the packages differ between two builds of $(basename "$dsc") (exit $status)"
fi
echo "reprotest: two builds of $(basename "$dsc") under the variations $variations give the same packages"

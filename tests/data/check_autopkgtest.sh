#!/usr/bin/env bash
# autopkgtest of the release: the tests of debian/tests/control (the game
# starts under xvfb-run, shows its window and opens its help; its manual
# page reads) run against the built packages in a fresh minimal root of a
# release, through autopkgtest's unshare virtualisation server, which
# unpacks a tarball of the kept debootstrap root (scripts/debian_roots.sh)
# for each run and installs what the tests depend on from the mirror.
#
#   check_autopkgtest.sh <release dir> <codename> [test name]
# Needs root, as check_fresh_debian.sh does.
set -euo pipefail

release_dir=$1
codename=$2
test_name=${3:-autopkgtest_$codename}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/check_support.sh"
source "$here/fresh_root_support.sh"
for tool in autopkgtest autopkgtest-virt-unshare unshare; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done
release_artefacts "$release_dir"

base=$(base_root "$codename") || cannot_run "no minimal $codename root"
cache=$(roots_cache)
run=$(scratch_root) || cannot_run "no scratch root"

# The tarball of the kept root, made once beside it, with this machine's
# name resolution and apt settings (as every copy of it gets).
tarball=$cache/$codename-minbase.autopkgtest.tar
if [ ! -f "$tarball" ] || [ "$tarball" -ot "$base" ]; then
    echo "packing the minimal $codename root for autopkgtest once, into $tarball"
    cp -a "$base" "$run/root"
    fetch_like_this_machine "$run/root"
    tar -C "$run/root" --numeric-owner -cf "$tarball.new" .
    rm -rf --one-file-system "$run/root"
    mv "$tarball.new" "$tarball"
fi

status=0
timeout 1500 autopkgtest --output-dir "$run/out" "$changes" \
    -- unshare --release "$codename" --tarball "$tarball" --prefix "$run/unpack." >"$run/autopkgtest.log" 2>&1 || status=$?
grep -E '^(game-window|manual-page) +(PASS|FAIL|SKIP)' "$run/autopkgtest.log" || true
if [ "$status" -ne 0 ]; then
    tail -n 60 "$run/autopkgtest.log" >&2
    fail "autopkgtest failed (exit $status)"
fi
for t in game-window manual-page; do
    grep -Eq "^$t +PASS" "$run/autopkgtest.log" || fail "autopkgtest did not pass $t"
done
echo "autopkgtest: every test of debian/tests/control passed on a fresh $codename root"

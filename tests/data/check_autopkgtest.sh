#!/usr/bin/env bash
# autopkgtest of the release: the tests of debian/tests/control (the game
# starts under xvfb-run, shows its window and opens its help; its manual
# page reads) run against the built packages in a fresh minimal root of a
# release, through autopkgtest's chroot virtualisation server, in a copy of
# the kept debootstrap root (scripts/debian_roots.sh); autopkgtest installs
# the packages and what the tests depend on there from the mirror.  (Its
# unshare server would want subordinate ids for root in /etc/subuid, which a
# test does not write on the machine it runs on.)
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
for tool in autopkgtest autopkgtest-virt-chroot; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done
release_artefacts "$release_dir"

# A copy of the kept root, fetching as this machine does, with /proc, /sys,
# /dev, /dev/pts and tmpfs on /dev/shm and /run mounted (open_root); it is
# removed with everything below it when the check ends.
open_root "$codename"
mount -t sysfs sysfs "$root/sys" && mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" \
    && mount -t tmpfs -o mode=755 tmpfs "$root/run" || cannot_run "could not mount /sys, /dev/shm and /run in the root"

status=0
timeout 1500 autopkgtest --output-dir "$run/out" "$changes" \
    -- chroot "$root" >"$run/autopkgtest.log" 2>&1 || status=$?
grep -E "^(game-window|manual-page) +(PASS|FAIL|SKIP)" "$run/autopkgtest.log" | sort -u || true
if [ "$status" -ne 0 ]; then
    tail -n 60 "$run/autopkgtest.log" >&2
    fail "autopkgtest failed (exit $status)"
fi
for t in game-window manual-page; do
    grep -Eq "^$t +PASS" "$run/autopkgtest.log" || fail "autopkgtest did not pass $t"
done
echo "autopkgtest: every test of debian/tests/control passed on a fresh $codename root"

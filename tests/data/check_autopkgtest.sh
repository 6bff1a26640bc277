#!/usr/bin/env bash
# autopkgtest of the release: the tests of debian/tests/control (the game
# starts under xvfb-run, shows its window in Liberation Sans and opens its
# help; its manual page reads) run against the built packages in a fresh
# minimal root of a release, through autopkgtest's unshare server, over an
# mmdebstrap tarball of that release (scripts/debian_tarballs.sh), as a user
# who is not root; autopkgtest updates the root and installs the packages
# and what the tests depend on there from the mirror.
#
#   check_autopkgtest.sh <release dir> <codename> [test name]
#
# As root it runs as the build user that `scripts/dev.sh test` makes
# (KYMORA_SBUILD_USER, default kymora-build).  Without that user, or
# without autopkgtest or mmdebstrap, it is skipped (exit 77) with the
# reason, unless CI=true, where it fails.
set -euo pipefail

release_dir=$1
codename=$2
test_name=${3:-autopkgtest_$codename}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/check_support.sh"
cannot_run() {
    [ "${CI:-}" != true ] || fail "$test_name cannot run: $*, and CI=true wants it run"
    echo "SKIP: $test_name: $*"
    exit 77
}
for tool in autopkgtest autopkgtest-virt-unshare mmdebstrap newuidmap; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done
release_artefacts "$release_dir"
source "$here/../../scripts/debian_tarballs.sh"
tarball_user 2>"$work/why" || cannot_run "$(cat "$work/why")"
tarball=$(kept_tarball minbase "$codename") || fail "no minimal $codename tarball"

files=$(user_copy "$changes" "$deb" "$dbgsym" "$dsc" "$orig" "${dsc%.dsc}.debian.tar.xz")
trap 'rm -rf "$files" "$work"' EXIT
status=0
"${as_tb_user[@]}" env -C "$files" HOME="$tb_home" timeout 1500 \
    autopkgtest --apt-upgrade --output-dir "$files/out" "$files/$(basename "$changes")" \
    -- unshare --release "$codename" --arch "$(dpkg --print-architecture)" --tarball "$tarball" \
    >"$work/autopkgtest.log" 2>&1 || status=$?
grep -E "^(game-window|manual-page) +(PASS|FAIL|SKIP)" "$work/autopkgtest.log" | sort -u || true
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/autopkgtest.log" >&2
    # What each test and the game said, which the log's end may not hold.
    for said in "$files"/out/*-stdout "$files"/out/*-stderr "$files"/out/artifacts/*.log; do
        [ -s "$said" ] || continue
        echo "--- ${said#"$files/out/"}" >&2
        tail -n 40 "$said" >&2
    done
    fail "autopkgtest failed (exit $status)"
fi
for t in game-window manual-page; do
    grep -Eq "^$t +PASS" "$work/autopkgtest.log" || fail "autopkgtest did not pass $t"
done
echo "autopkgtest: every test of debian/tests/control passed on a fresh $codename root"

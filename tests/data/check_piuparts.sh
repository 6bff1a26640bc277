#!/usr/bin/env bash
# piuparts on fresh minimal roots: its chroot unpacked from a kept
# mmdebstrap tarball of the release (scripts/debian_tarballs.sh), from the
# mirror this machine's apt uses.
#
#   check_piuparts.sh <release dir> <codename> <test name>
#       install and purge the package, then install a previous version and
#       upgrade it to this one, and purge again.  The previous version is this
#       package under a lower version (<version> with ~~previous before its
#       ~debNN), served from a local repository: the same files, so the
#       upgrade is tried for its order of versions and its files.
#   check_piuparts.sh <release dir> bookworm <test name> trixie
#       the dist-upgrade: the package installed on Debian 12 from a local
#       repository, the root upgraded to Debian 13 with it installed, then
#       purged.
#
# After each purge piuparts compares the root with the one before the
# installation (files, their modes and owners, broken symlinks), purges the
# dependencies, runs debsums, and fails on processes left running.  Needs
# root, and the build user that makes the tarballs (skipped without them,
# failed without them when CI=true).
set -euo pipefail

release_dir=$1
codename=$2
test_name=$3
upgrade_to=${4:-}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/check_support.sh"
cannot_run() {
    [ "${CI:-}" != true ] || fail "$test_name cannot run: $*, and CI=true wants it run"
    echo "SKIP: $test_name: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || cannot_run "piuparts needs root; run scripts/dev.sh test as root"
for tool in piuparts dpkg-scanpackages mmdebstrap; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done
release_artefacts "$release_dir"
version=$(dpkg-deb -f "$deb" Version)

source "$here/../../scripts/debian_tarballs.sh"
tarball_user 2>"$work/why" || cannot_run "$(cat "$work/why")"
base=$(kept_tarball piuparts "$codename") || fail "no minimal $codename tarball"
mirror=$(mirror_for "$codename") || fail "no mirror for $codename"
run=$work
repo=$run/repo
mkdir -p "$repo"

if [ -z "$upgrade_to" ]; then
    # The previous version: the same package under a lower version.
    previous_version=${version%~deb*}~~previous~${version##*~}
    dpkg --compare-versions "$previous_version" lt "$version" || fail "$previous_version does not sort below $version"
    dpkg-deb -R "$deb" "$run/previous"
    sed -i "s/^Version: .*/Version: $previous_version/" "$run/previous/DEBIAN/control"
    dpkg-deb --root-owner-group -Zxz -b "$run/previous" "$repo/kymora_${previous_version}_$(dpkg-deb -f "$deb" Architecture).deb" >/dev/null
    distros=(-d "$codename")
    echo "piuparts on $codename: $(basename "$deb"), and the upgrade from $previous_version"
else
    cp "$deb" "$repo/"
    distros=(-d "$codename" -d "$upgrade_to")
    echo "piuparts: $(basename "$deb") installed on $codename, then the dist-upgrade to $upgrade_to"
fi
(cd "$repo" && dpkg-scanpackages --multiversion . >Packages 2>/dev/null)
chmod -R a+rX "$run"

# Apt in the roots checks the dates of the mirror's Release files as this
# machine's apt does.
valid_until=()
[ "$(apt-config dump Acquire::Check-Valid-Until | sed -n 's/^Acquire::Check-Valid-Until "\(.*\)";$/\1/p')" != false ] \
    || valid_until=(--no-check-valid-until)

# Debian 13's debconf leaves its scratch folder /var/cache/debconf/tmp.ci
# behind after installing anything that asks it a question (here one of
# the dependencies); no package owns it, ours neither.
ignore=(--ignore=/var/cache/debconf/tmp.ci/)

log=$run/piuparts.log
status=0
timeout 1500 piuparts --basetgz="$base" "${distros[@]}" --mirror="$mirror main" "${valid_until[@]}" \
    --tmpdir="$run" --log-file="$log" --bindmount="$repo" "${ignore[@]}" \
    --extra-repo="deb [trusted=yes] file://$repo ./" \
    "$deb" >/dev/null 2>&1 || status=$?
grep -E '^[0-9]+m[0-9.]+s (INFO|ERROR|FAIL|WARNING): (PASS|FAIL|Installation|Upgrading|Removing|Purging|Running|Upgrading)' "$log" \
    | grep -v 'Command line' | tail -n 25 || true
if [ "$status" -ne 0 ]; then
    grep -B 5 -A 40 -m 1 -E ' (ERROR|FAIL): ' "$log" >&2 || tail -n 80 "$log" >&2
    ! grep -Eq '(Failed to fetch|Could not resolve|Temporary failure|Unable to connect)' "$log" \
        || fail "piuparts could not fetch from the mirror"
    fail "piuparts failed (exit $status)"
fi
grep -q 'PASS: All tests' "$log" || { tail -n 20 "$log" >&2; fail "piuparts did not report that every test passed"; }
if [ -z "$upgrade_to" ]; then
    grep -q "PASS: Installation, upgrade and purging tests" "$log" \
        || fail "piuparts did not try the upgrade from $previous_version"
    grep -qF "Unpacking kymora ($version) over ($previous_version)" "$log" \
        || fail "piuparts did not upgrade $previous_version to $version"
else
    grep -q "PASS: Upgrading between Debian distributions" "$log" \
        || fail "piuparts did not report the dist-upgrade"
    grep -qF "Setting up kymora ($version)" "$log" || fail "piuparts did not install $version before the dist-upgrade"
fi
echo "piuparts passed: $(grep -E 'PASS: ' "$log" | sed 's/.*PASS: //' | paste -sd';' | sed 's/;/; /g')"

#!/usr/bin/env bash
# Builds the release's source package as Debian's build daemons would: with
# sbuild in its unshare mode, as a user who is not root, over fresh
# mmdebstrap tarballs of Debian 12 (bookworm), 13 (trixie) and unstable,
# with the Debian build's tests (unless DEB_BUILD_OPTIONS says nocheck).
#
#   scripts/sbuild_suite.sh <release dir> [suite...]    (default: bookworm trixie unstable)
#
# Run as root, it builds as the user KYMORA_SBUILD_USER (default
# kymora-build), which needs subordinate user and group ids in /etc/subuid
# and /etc/subgid; `scripts/dev.sh test` makes that user when it is root
# (useradd gives it its ids).  The tarballs are made once with
# `mmdebstrap --variant=buildd --mode=unshare` from the mirror this
# machine's apt uses and kept where sbuild looks for them
# (scripts/debian_tarballs.sh); their apt takes a Release file past its
# Valid-Until (Acquire::Check-Valid-Until "false"), since the mirror's
# unstable has expired.  The build for bookworm lets apt take any alternative of
# a Build-Depends (--resolve-alternatives, what sbuild does by itself for
# bookworm-backports): Debian 12 has Liberation 2 as fonts-liberation2 only.
#
# Each suite's log and packages are kept in $KYMORA_SBUILD_LOGS (default:
# sbuild/ beside the release folder); the script prints one line a suite with its
# result and time, and exits non-zero when any build failed.  Exit 77: it
# cannot run here (no sbuild or mmdebstrap, or no build user), with the
# reason.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
release_dir=$(cd "${1:?usage: $0 <release dir> [suite...]}" && pwd)
shift
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(bookworm trixie unstable)
logs=${KYMORA_SBUILD_LOGS:-$(dirname "$release_dir")/sbuild}
arch=$(dpkg --print-architecture)

cannot_run() {
    [ "${CI:-}" != true ] || { echo "FAIL: the sbuild builds cannot run: $*, and CI=true wants them run" >&2; exit 1; }
    echo "SKIP: $*"
    exit 77
}
for tool in sbuild mmdebstrap newuidmap; do
    command -v "$tool" >/dev/null || cannot_run "$tool is not installed (scripts/dev.sh installs it)"
done
dsc=$(find "$release_dir" -maxdepth 1 -name 'kymora_*.dsc' | head -n 1)
[ -n "$dsc" ] || { echo "no source package in $release_dir" >&2; exit 1; }

source "$here/debian_tarballs.sh"
tarball_user 2>"$logs.why" || cannot_run "$(cat "$logs.why")"
rm -f "$logs.why"

mkdir -p "$logs"
chmod 1777 "$logs"
# The source package, the build user's own wherever the release lies.
work=$(user_copy "$dsc" $(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc" \
    | sed "s|^|$release_dir/|"))
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

status=0
for suite in "${suites[@]}"; do
    log=$logs/$suite.log
    started=$SECONDS
    if ! kept_tarball buildd "$suite" >/dev/null 2>"$log"; then
        cat "$log" >&2
        echo "$suite: FAILED to make its tarball"
        status=1
        continue
    fi
    out=$work/$suite
    mkdir -p "$out"
    chmod 777 "$out"
    options=(--chroot-mode=unshare --dist="$suite" --arch="$arch" --nolog
        --no-run-lintian --no-run-piuparts --no-run-autopkgtest --no-source-only-changes)
    [ "$suite" != bookworm ] || options+=(--resolve-alternatives)
    if "${as_tb_user[@]}" env -C "$out" HOME="$tb_home" \
        DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)" \
        sbuild "${options[@]}" "$work/$(basename "$dsc")" >"$log" 2>&1; then
        tests=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
        echo "$suite: built $(basename "$dsc" .dsc) in $((SECONDS - started))s${tests:+; $tests}"
        rm -rf "${logs:?}/$suite"
        mkdir -p "$logs/$suite"
        cp "$out"/*.deb "$logs/$suite/"
    else
        grep -E '^(E:|FAIL|[0-9]+% tests passed|The following tests FAILED)|\*\*\*Failed' "$log" | tail -n 20 >&2 || true
        echo "$suite: FAILED after $((SECONDS - started))s (log $log)"
        status=1
    fi
done
exit "$status"

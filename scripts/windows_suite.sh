#!/usr/bin/env bash
# The Windows phase of the test command: builds Kymora.exe for 32-bit and
# 64-bit Windows with mingw-w64, runs each build's tests under Wine (the
# core's suites on Windows' C library, the window in-process, the version
# record and icon, the smoke test from another process), makes the zip and
# the installer, and installs, plays and uninstalls the installer under
# Wine.  All in a Wine prefix of its own
# (build-win64/wineprefix, made on first use) on an X server of its own.
#
#   scripts/windows_suite.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
started=$SECONDS
step() { echo "--- $1 ($((SECONDS - started)) s)"; }

for preset in win32 win64; do
    step "build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

step "the release's zip and installer"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
KYMORA_WINDOWS_SUMS=SHA256SUMS-windows "$root/scripts/windows_release.sh" "$out"

step "the zip and installer again, built in another folder: the same bytes"
again=$(mktemp -d)
trap 'rm -rf "$out" "$again"' EXIT
KYMORA_RELEASE_WIN_BUILD_DIR="$again/build" KYMORA_WINDOWS_SUMS=SHA256SUMS-windows \
    "$root/scripts/windows_release.sh" "$again/out" >/dev/null
if ! cmp "$out/SHA256SUMS-windows" "$again/out/SHA256SUMS-windows"; then
    diff "$out/SHA256SUMS-windows" "$again/out/SHA256SUMS-windows" >&2 || true
    echo "the Windows artefacts differ from one build to the next" >&2
    exit 1
fi

step "under Wine"
wine --version
KYMORA_WINDOWS_OUT=$out "$root/tests/win/wine_env.sh" "$root/build-win64/wineprefix" bash -c '
    set -euo pipefail
    for build in build-win64 build-win32; do
        echo "--- $build: tests under Wine"
        ctest --test-dir "$build" -j2 --output-on-failure
    done
    echo "--- the installer under Wine"
    tests/win/check_installer.sh "$KYMORA_WINDOWS_OUT"/Kymora-*-windows-setup.exe build-win64/tests/win/win_smoke_test.exe
'
step "done"

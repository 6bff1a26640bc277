#!/usr/bin/env bash
# Makes the Windows release artefacts of this tree in one folder:
#
#   Kymora-<version>-windows.zip        the portable game: Kymora.exe (32-bit),
#                                       Kymora64.exe (64-bit), their help and
#                                       the licence
#   Kymora-<version>-windows-setup.exe  the NSIS installer of the same files,
#                                       which installs the 64-bit program on
#                                       64-bit Windows
#
#   scripts/windows_release.sh [output folder]   (default: out/ in the tree)
#
# scripts/release.sh runs it after its own artefacts, with
# KYMORA_WINDOWS_SUMS=SHA256SUMS, and both are added to that list; run
# alone it writes their checksums to SHA256SUMS-windows.  The
# builds live in build-release-win32/ and build-release-win64/
# (KYMORA_RELEASE_WIN_BUILD_DIR names the folder both are made in).
# Reproducible: the program carries no time stamp, the zip's entries and the
# installer's files carry SOURCE_DATE_EPOCH (from the last commit when the
# tree is a git checkout), the installer stores no file dates.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/out}
builds=${KYMORA_RELEASE_WIN_BUILD_DIR:-$root}
sums=${KYMORA_WINDOWS_SUMS:-SHA256SUMS-windows}

fail() { echo "windows release: $*" >&2; exit 1; }
for tool in cmake ninja i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix makensis zip python3 rsvg-convert \
    sha256sum; do
    command -v "$tool" >/dev/null \
        || fail "$tool is not installed; scripts/dev.sh package installs what the release needs"
done

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
    [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=$(date -u -d "$(sed -n 's/^set(KYMORA_RELEASE_DATE "\([0-9-]*\)")$/\1/p' \
        "$root/cmake/KymoraSettings.cmake")" +%s)
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH must be a whole number of seconds"
export SOURCE_DATE_EPOCH LC_ALL=C.UTF-8 TZ=UTC
umask 022

for preset in win32 win64; do
    build=$builds/build-release-$preset
    if [ -f "$build/CMakeCache.txt" ] \
        && [ "$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")" != "$root" ]; then
        rm -rf "$build"
    fi
    echo "=== Kymora.exe ($preset), in $build"
    (cd "$root" && cmake --preset "$preset" -B "$build" -DKYMORA_BUILD_TESTS=OFF -DKYMORA_BUILD_BENCHMARKS=OFF >/dev/null)
    cmake --build "$build" --target kymora kymora_win_help
done
build=$builds/build-release-win32
build64=$builds/build-release-win64

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
display_version=$(sed -n 's/^set(KYMORA_DISPLAY_VERSION "\(.*\)")$/\1/p' "$root/cmake/KymoraSettings.cmake")
company=$(sed -n 's/^KYMORA_COMPANY_NAME:STRING=//p' "$build/CMakeCache.txt")
website=$(sed -n 's/^KYMORA_WEBSITE:STRING=//p' "$build/CMakeCache.txt")
[[ $website =~ ^[a-zA-Z]+:// ]] || website=https://$website
copyright=$(grep -m1 '^Copyright ' "$root/LICENSE")
[ -n "$version" ] && [ -n "$display_version" ] || fail "no version in $build"

mkdir -p "$out"
out=$(cd "$out" && pwd)
name=Kymora-$version-windows
rm -f "$out/$name.zip" "$out/$name-setup.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The four files, as a Windows player reads them: the licence with CRLF.
stage=$work/$name
mkdir -p "$stage"
cp "$build/win/Kymora.exe" "$build/win/kymora-help.html" "$stage/"
cp "$build64/win/Kymora.exe" "$stage/Kymora64.exe"
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
cp "$build/win/resources/kymora.ico" "$work/kymora.ico"
touch -h -d "@$SOURCE_DATE_EPOCH" "$stage" "$stage"/*

echo "=== the zip"
(cd "$work" && printf '%s\n' "$name/" "$name/Kymora.exe" "$name/Kymora64.exe" "$name/LICENSE.txt" "$name/kymora-help.html" \
    | zip -X -q -9 -@ "$out/$name.zip")

echo "=== the installer"
makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DDISPLAY_VERSION=$display_version" "-DCOMPANY=$company" "-DCOPYRIGHT=$copyright" \
    "-DURL=$website" \
    "-DSTAGE=$stage" "-DOUTFILE=$out/$name-setup.exe" "$root/data/windows/kymora.nsi"

if [ "$sums" = SHA256SUMS ]; then
    (cd "$out" && sha256sum "$name.zip" "$name-setup.exe" >>"$sums")
else
    (cd "$out" && sha256sum "$name.zip" "$name-setup.exe" >"$sums")
fi
echo "The Windows artefacts of Kymora $version are in $out:"
(cd "$out" && ls -l "$name.zip" "$name-setup.exe" | awk '{ printf "  %-44s %9s bytes\n", $NF, $5 }')

#!/usr/bin/env bash
# Builds the Debian package and checks what it holds: dependencies worked
# out from the libraries the program links plus the font the layout needs,
# the program in the games folder finding its help file there, the desktop
# files, the manual page, and a changelog, copyright and metainfo that agree
# with the build and with LICENSE.
#
#   check_deb.sh <build dir> <help_lookup_probe> <application id> <source dir>
# Exits 77 (skipped) when dpkg-shlibdeps is not installed.
set -euo pipefail

build=$1
probe=$2
app_id=$3
source_dir=$4

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
require_tools dpkg-shlibdeps dpkg-parsechangelog

make_package "$build"
version=$(dpkg-deb -f "$deb" Version)

# The version and the file name say which Debian release the package is for,
# the one this machine runs: 1.1.0.0~deb12, kymora_1.1.0.0~deb12_amd64.deb.
release=$(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}")
if [[ $release =~ ^debian:([0-9]+)$ ]]; then
    suffix="~deb${BASH_REMATCH[1]}"
    [[ $version == *"$suffix" ]] || fail "version $version does not end in $suffix, the release it is built on"
    [ "$(basename "$deb")" = "kymora_${version}_$(dpkg --print-architecture).deb" ] \
        || fail "the package file $(basename "$deb") does not carry the version $version"
fi
upstream=${version%%~*}

# Debian 13 renamed the Qt core library for its 64-bit time_t (libqt6core6t64,
# which also provides libqt6core6): either form is Qt's.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libc6 libqt6widgets6 libqt6gui6 'libqt6core6(t64)?' fonts-liberation2; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "$dep is missing from Depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$recommends" || fail "qt6-wayland is not recommended: '$recommends'"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/games/kymora ./usr/share/games/kymora/Zedida.riz ./usr/share/man/man6/kymora.6.gz \
    ./usr/share/doc/kymora/changelog.gz ./usr/share/doc/kymora/copyright \
    "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/32x32/apps/$app_id.png"; do
    grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
if grep -Eq ' \./usr/(bin|share/kymora)/' <<<"$contents"; then
    fail "the package still uses the folders of a non-game: $(grep -E ' \./usr/(bin|share/kymora)/' <<<"$contents")"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"

# The relation between the program's folder and its data folder is compiled
# in; it must be the one the package lays out.
found=$("$probe" "$root/usr/games") || fail "the packaged program finds no help file"
[ "$found" = "$root/usr/share/games/kymora/Zedida.riz" ] || fail "the packaged program finds its help at $found"

# The changelog's newest entry is this package version, released on the day
# the metainfo gives for the program's own version (AppStream knows releases
# of the program, not of its packages).
zcat "$root/usr/share/doc/kymora/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] \
    || fail "the changelog's newest entry is not version $version"
released=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F)
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<release version=\"$upstream\" date=\"$released\"/>" "$metainfo" \
    || fail "the metainfo has no release $upstream of $released: $(grep '<release' "$metainfo")"

# The manual page names the help file where the package puts it.
zgrep -qF /usr/share/games/kymora/Zedida.riz "$root/usr/share/man/man6/kymora.6.gz" \
    || fail "the manual page does not name the installed help file"

# The copyright file: machine-readable, every file under LICENSE's terms,
# with LICENSE's holder, a year, and LICENSE's text.
copyright=$root/usr/share/doc/kymora/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not in the machine-readable format"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
[ -n "$holder" ] || fail "LICENSE names no holder"
grep -A 2 -x 'Files: \*' "$copyright" | grep -Eqx "Copyright: [0-9]{4}(-[0-9]{4})? $holder" \
    || fail "the copyright file has no copyright line for every file by $holder"
awk 'on { print } prev == "" && $0 == "License: Expat" { on = 1 } { prev = $0 }' "$copyright" \
    | sed 's/^ //; s/^\.$//' >"$work/terms"
sed '1,/^Copyright (c) /d' "$source_dir/LICENSE" | sed '/./,$!d' >"$work/license_terms"
diff -u "$work/license_terms" "$work/terms" || fail "the copyright file's licence differs from LICENSE"

echo "package $(basename "$deb") is complete"

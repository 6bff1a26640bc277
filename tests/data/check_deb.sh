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

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libc6 libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation2; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "$dep is missing from Depends"
done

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

# The changelog's newest entry is this version, released on the day the
# metainfo gives.
zcat "$root/usr/share/doc/kymora/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] \
    || fail "the changelog's newest entry is not version $version"
released=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F)
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<release version=\"$version\" date=\"$released\"/>" "$metainfo" \
    || fail "the metainfo has no release $version of $released: $(grep '<release' "$metainfo")"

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

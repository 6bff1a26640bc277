#!/usr/bin/env bash
# Checks what the release holds (scripts/release.sh, made by the test
# release_artefacts): the upstream tarball is the commit's tree without
# debian/, LICENSE in it; the package's version names this machine's
# release; its dependencies are worked out from the libraries the program
# links plus the font the layout needs; the program lies in the games
# folder, finds its help file there, carries no library search path and is
# stripped, its debug symbols in kymora-dbgsym under its build id; the
# desktop files, the manual page, the Debian changelog and a copyright file
# that agrees with LICENSE; and the site's tarball carries LICENSE too.
#
#   check_release.sh <release dir> <help_lookup_probe> <application id> <source dir> <build log>
#
# The build log is dpkg-buildpackage's: blhc finds in it that every compile
# and link line carries the hardening flags of dpkg-buildflags.
set -euo pipefail

dir=$1
probe=$2
app_id=$3
source_dir=$4
build_log=$5

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
need_tools dpkg-deb dpkg-parsechangelog readelf git hardening-check blhc
release_artefacts "$dir"
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%%-*}

# --- The upstream tarball: the commit, without debian/ --------------------------

tar -tzf "$orig" | sed 's|/$||' | grep -v '^kymora-[^/]*$' | sed 's|^kymora-[^/]*/||' | sort >"$work/orig_files"
git -C "$source_dir" ls-tree -r -t --name-only HEAD | grep -v '^debian\(/\|$\)' | sort >"$work/commit_files"
diff -u "$work/commit_files" "$work/orig_files" >&2 || fail "$(basename "$orig") is not the commit's tree without debian/"
[ "$(basename "$orig")" = "kymora_$upstream.orig.tar.gz" ] || fail "the upstream tarball $(basename "$orig") is not of $upstream"
tar -xzOf "$orig" "kymora-$upstream/LICENSE" | cmp -s - "$source_dir/LICENSE" || fail "the upstream tarball's LICENSE differs"

# --- The package's name, version and relations ----------------------------------

# 1.1.0.0-1~deb12 on Debian 12, kymora_1.1.0.0-1~deb12_amd64.deb.
release=$(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}")
if [[ $release =~ ^debian:([0-9]+)$ ]]; then
    suffix="~deb${BASH_REMATCH[1]}"
    [[ $version == *"$suffix" ]] || fail "version $version does not end in $suffix, the release it is built on"
fi
[ "$(basename "$deb")" = "kymora_${version}_$(dpkg --print-architecture).deb" ] \
    || fail "the package file $(basename "$deb") does not carry the version $version"
[ "$(dpkg-deb -f "$dbgsym" Version)" = "$version" ] || fail "kymora-dbgsym is not of version $version"

# Debian 13 renamed the Qt core library for its 64-bit time_t (libqt6core6t64,
# which also provides libqt6core6): either form is Qt's.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libc6 libqt6widgets6 libqt6gui6 'libqt6core6(t64)?'; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "$dep is missing from Depends"
done
# Liberation 2, by its name from Debian 13 on, or Debian 12's.
grep -Eq '(^|, )fonts-liberation \(>= 1:2\.1\.5\) \| fonts-liberation2(,|$)' <<<"$depends" \
    || fail "Depends does not name fonts-liberation (>= 1:2.1.5) | fonts-liberation2"
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "qt6-wayland is not recommended"

# --- What it installs ------------------------------------------------------------

contents=$(dpkg-deb -c "$deb")
for f in ./usr/games/kymora ./usr/share/games/kymora/Zedida.riz ./usr/share/man/man6/kymora.6.gz \
    ./usr/share/doc/kymora/changelog.Debian.gz ./usr/share/doc/kymora/copyright \
    "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/32x32/apps/$app_id.png"; do
    grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
if grep -Eq ' \./usr/(bin|share/kymora)/' <<<"$contents"; then
    fail "the package still uses the folders of a non-game: $(grep -E ' \./usr/(bin|share/kymora)/' <<<"$contents")"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
program=$root/usr/games/kymora

# The relation between the program's folder and its data folder is compiled
# in; it must be the one the package lays out.
found=$("$probe" "$root/usr/games") || fail "the packaged program finds no help file"
[ "$found" = "$root/usr/share/games/kymora/Zedida.riz" ] || fail "the packaged program finds its help at $found"

# No RUNPATH, no debug sections: those are in kymora-dbgsym, found by the
# program's build id.
readelf -d "$program" >"$work/dynamic"
! grep -E '\((RUNPATH|RPATH)\)' "$work/dynamic" || fail "the program carries a library search path"
! readelf -S "$program" | grep -q ' \.debug_' || fail "the packaged program is not stripped"
build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *//p')
[ -n "$build_id" ] || fail "the program has no build id"
debug=$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -f "$debug" ] || fail "kymora-dbgsym has no symbols for build id $build_id"
readelf -S "$debug" 2>/dev/null | grep -q ' \.debug_info' || fail "$debug holds no debug information"

# Hardened: every compile line with the stack protector, _FORTIFY_SOURCE
# and format checks, every link line with -z relro -z now (blhc on the
# build log); the program a PIE with stack protection and fortified
# functions, its relocations read-only and bound at start (hardening-check;
# see hardening_check_program in check_support.sh for the two verdicts it
# shows without requiring them).
blhc --bindnow --arch="$(dpkg --print-architecture)" "$build_log" >"$work/blhc.txt" \
    || { head -n 20 "$work/blhc.txt" | cut -c1-300 >&2; fail "blhc: the build did not use the hardening flags throughout"; }
hardening_check_program "$program"

# The changelog's newest entry is this package version; the metainfo knows
# the program's own version (AppStream knows releases of the program, not
# of its packages).
zcat "$root/usr/share/doc/kymora/changelog.Debian.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] \
    || fail "the changelog's newest entry is not version $version"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<release version=\"$upstream\" date=\"" "$metainfo" \
    || fail "the metainfo has no release $upstream: $(grep '<release' "$metainfo")"
# Its screenshot is the one the release publishes: the commit's
# docs/screenshot.png, of the size the metainfo says.
image=$(grep -o '<image type="source"[^<]*</image>' "$metainfo") || fail "the metainfo shows no screenshot"
shot_name=$(sed 's|.*/\([^/<]*\)</image>$|\1|' <<<"$image")
[ "$shot_name" = "$(basename "$screenshot")" ] \
    || fail "the metainfo's screenshot is $shot_name, the release publishes $(basename "$screenshot")"
git -C "$source_dir" show HEAD:docs/screenshot.png | cmp -s - "$screenshot" \
    || fail "the release's $(basename "$screenshot") is not the commit's docs/screenshot.png"
size=$(od -An -tu1 -j16 -N8 "$screenshot" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 " " $5*16777216 + $6*65536 + $7*256 + $8 }')
grep -q "width=\"${size% *}\" height=\"${size#* }\"" <<<"$image" || fail "the screenshot is ${size/ /x}, the metainfo says: $image"
for size in 16 32 48 64 128 256 512; do
    grep -q " \./usr/share/icons/hicolor/${size}x$size/apps/$app_id\.png\$" <<<"$contents" \
        || fail "the package has no ${size}x$size icon"
done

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

# --- The site's tarball ---------------------------------------------------------------

tar -xzOf "$site" "kymora-site-$upstream/LICENSE" | cmp -s - "$source_dir/LICENSE" \
    || fail "the site's tarball has no kymora-site-$upstream/LICENSE equal to LICENSE"

echo "the release $version is complete: upstream tarball, packages, documents and site"

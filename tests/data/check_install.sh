#!/usr/bin/env bash
# Installs the build into a staging folder and checks the result as a
# desktop would see it: files in their places, a valid desktop entry and
# metainfo, no documents or library search path of its own, and a help file
# that the installed program finds, also after the whole installation has
# been moved.
#
#   check_install.sh <build dir> <help_lookup_probe> <application id>
# Exits 77 (skipped) when a validator is not installed.
set -euo pipefail

build=$1
probe=$2
app_id=$3

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
require_tools desktop-file-validate appstreamcli
stage=$work/prefix

cmake --install "$build" --prefix "$stage" >/dev/null

desktop=$stage/share/applications/$app_id.desktop
metainfo=$stage/share/metainfo/$app_id.metainfo.xml
for f in games/kymora share/games/kymora/Zedida.riz share/man/man6/kymora.6.gz \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$app_id.svg"; do
    [ -f "$stage/$f" ] || fail "not installed: $f"
done
# The icon theme's sizes, each a PNG of exactly its size.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }
for size in 16 32 48 64 128 256 512; do
    icon=$stage/share/icons/hicolor/${size}x$size/apps/$app_id.png
    [ -f "$icon" ] || fail "not installed: the ${size}x$size icon"
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the ${size}x$size icon is no PNG"
    [ "$(png_size "$icon")" = "${size}x$size" ] || fail "the ${size}x$size icon is $(png_size "$icon")"
done
[ -x "$stage/games/kymora" ] || fail "the program is not executable"
[ ! -e "$stage/bin" ] || fail "something is installed in bin: $(ls "$stage/bin")"
# The changelog and copyright file are the Debian package's (debian/).
[ ! -e "$stage/share/doc" ] || fail "cmake --install writes documents: $(cd "$stage" && find share/doc -type f)"
# No RUNPATH: the program finds its libraries where the system keeps them.
if command -v readelf >/dev/null; then
    ! readelf -d "$stage/games/kymora" | grep -E '\((RUNPATH|RPATH)\)' \
        || fail "the installed program carries a search path for libraries"
fi

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli validate --pedantic failed"

grep -qx "Exec=kymora" "$desktop" || fail "the desktop entry does not start the installed program"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo launches another desktop entry"
# The screenshot a software centre shows, with its caption and size.
grep -Eq '<caption>[^<]+</caption>' "$metainfo" || fail "the metainfo's screenshot has no caption"
grep -Eq '<image type="source" width="[1-9][0-9]*" height="[1-9][0-9]*">https?://[^<]+/kymora-[0-9.]+-screenshot\.png</image>' \
    "$metainfo" || fail "the metainfo shows no screenshot of the release: $(grep -A4 '<screenshots>' "$metainfo")"
grep -q 'StartupWMClass=' "$desktop" || fail "the desktop entry names no window class"

found=$("$probe" "$stage/games") || fail "the installed program finds no help file"
[ "$found" = "$stage/share/games/kymora/Zedida.riz" ] || fail "help file found at $found"

mv "$stage" "$work/moved"
found=$("$probe" "$work/moved/games") || fail "a moved installation finds no help file"
[ "$found" = "$work/moved/share/games/kymora/Zedida.riz" ] || fail "after moving, help file found at $found"

echo "staged install is complete and valid"

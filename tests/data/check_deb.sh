#!/usr/bin/env bash
# Builds the Debian package and checks that its dependencies were worked out
# from the libraries the program links, and that it holds the program, its
# help file and its desktop files.
#
#   check_deb.sh <build dir> <application id>
# Exits 77 (skipped) when dpkg-shlibdeps is not installed.
set -euo pipefail

build=$1
app_id=$2

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
require_tools dpkg-shlibdeps

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "$lib is missing from Depends"
done

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kymora ./usr/share/kymora/Zedida.riz \
    "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/32x32/apps/$app_id.png"; do
    grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
echo "package $(basename "$deb") is complete"

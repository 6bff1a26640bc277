#!/usr/bin/env bash
# The Windows program's screenshots at 96, 144 and 192 dpi (the start, the
# High Fidelity row at 14.9, the About box, the installer's pages), as PNGs
# in a folder:
#
#   tests/win/screenshots.sh <build folder> <setup.exe> <folder>
#
# Runs in the prefix and X server of tests/win/wine_env.sh; the installer is
# uninstalled again after its pages are taken.  Needs ImageMagick's convert.
set -euo pipefail
build=$(cd "$1" && pwd)
setup=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)
: "${WINEPREFIX:?run under tests/win/wine_env.sh}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { echo "Z:${1//\//\\}"; }
for dpi in 96 144 192; do
    bash "$(dirname "$0")/at_dpi.sh" "$dpi" "$build/tests/win/win_screenshots.exe" \
        "$(winpath "$build/win/Kymora.exe")" "$(winpath "$work")" "$(winpath "$(realpath "$setup")")"
    uninstall=$(find "$WINEPREFIX/drive_c/users" -path '*Programs/Kymora/Uninstall.exe' | head -1)
    if [ -n "$uninstall" ]; then
        "$(dirname "$0")/wine_run.sh" "$uninstall" /S
        for _ in $(seq 1 300); do [ -e "$uninstall" ] || break; sleep 0.1; done
    fi
done
for bmp in "$work"/*.bmp; do
    convert "$bmp" "$out/$(basename "${bmp%.bmp}").png"
done
ls -l "$out"

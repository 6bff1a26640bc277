#!/usr/bin/env bash
# Runs a Windows test program with the Wine prefix's LogPixels at a DPI,
# then puts it back to 96.
#   at_dpi.sh <dpi> <program> [arguments]...
set -euo pipefail
dpi=$1
shift
run=$(dirname "$0")/wine_run.sh
set_dpi() {
    "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    "$run" reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
trap 'set_dpi 96' EXIT
set_dpi "$dpi"
KYMORA_EXPECT_DPI=$dpi "$run" "$@"

#!/usr/bin/env bash
# Sets up Wine for the Windows tests and runs a command in it:
#
#   tests/win/wine_env.sh <prefix folder> <command>...
#
# Starts an X server (xvfb-run) unless DISPLAY is set, makes the prefix with
# `wineboot -i` if it holds none yet, turns on Wine's virtual desktop (without
# it Wine 8 draws no frames and stalls when a modal box closes), and starts
# the wineserver before the command, so that the first test does not inherit
# the command's pipes and keep them open.  KYMORA_WINE_DPI (96) sets the
# prefix's LogPixels.
set -euo pipefail

prefix=$1
shift
if [ -z "${DISPLAY:-}" ] && [ -z "${KYMORA_WINE_IN_X:-}" ]; then
    export KYMORA_WINE_IN_X=1
    exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$0" "$prefix" "$@"
fi

export WINEPREFIX=$prefix
export WINEDLLOVERRIDES=winemenubuilder.exe=d
export WINEDEBUG=-all
# Wine's 64-bit prefix, which runs the 32-bit program too.
export WINEARCH=win64

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    started=$SECONDS
    wineboot -i >/dev/null 2>&1
    wineserver -w
    echo "Wine prefix made in $((SECONDS - started)) s: $WINEPREFIX"
fi
# Wine's own Tahoma, its dialogs' font, which Debian's Wine keeps in its
# data folder but does not load from there.
cp -n /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
# The wineserver, kept running for the command and ended after it (one that
# runs already is kept).
wineserver -p 2>/dev/null || true
run=$(dirname "$0")/wine_run.sh
reg() { "$run" reg add "$@" /f >/dev/null 2>&1 || { echo "wine reg add $* failed" >&2; return 1; }; }
reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1400x1000
reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${KYMORA_WINE_DPI:-96}"
reg 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "${KYMORA_WINE_DPI:-96}"
# The virtual desktop, up for the whole command: each program then starts on
# it at once, and no program of the command's starts it (and hands it the
# command's pipes, which ctest would wait on).
"$run" explorer /desktop=Default,1400x1000 >/dev/null 2>&1 </dev/null &
"$run" cmd /c exit 0 >/dev/null 2>&1 </dev/null
status=0
"$@" </dev/null || status=$?
wineserver -k || true
exit "$status"

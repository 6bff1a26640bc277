#!/usr/bin/env bash
# Runs a Windows program under Wine, for ctest (CMAKE_CROSSCOMPILING_EMULATOR)
# and the scripts: on the prefix and X server that tests/win/wine_env.sh set
# up, or those already in WINEPREFIX and DISPLAY.
set -euo pipefail
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d}
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"

#!/usr/bin/env bash
# Runs a Windows program under Wine, for ctest (CMAKE_CROSSCOMPILING_EMULATOR)
# and the scripts: on the prefix and X server that tests/win/wine_env.sh set
# up, or those already in WINEPREFIX and DISPLAY.
#
# Now and then, seldom and at random, Wine fails to start a program at all:
# its start.exe says "Application could not be started" and the program never
# runs.  Such a start is tried again, up to three times in all; a program
# that started keeps its own exit status, whatever it is.
set -euo pipefail
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d}
export WINEDEBUG=${WINEDEBUG:--all}

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    status=0
    # The program's output, passed on once it ends: through pipes, the
    # programs that Wine starts beside it (its services, its desktop) would
    # hold them open long after.
    wine "$@" >"$out" 2>"$err" || status=$?
    cat "$out"
    cat "$err" >&2
    if [ "$status" -eq 0 ] || ! grep -q '^Application could not be started' "$out"; then
        exit "$status"
    fi
    echo "wine_run.sh: Wine did not start $1 (start $attempt of 3)" >&2
done
exit "$status"

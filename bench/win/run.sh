#!/usr/bin/env bash
# The Windows start-up benchmark under Wine: the game's first frame and
# peak memory beside an empty window with the same menus that loads the
# common controls 6 (the floor of the targets), and beside the same window
# without them (for reference).
#   bench/win/run.sh <build folder> [runs]
# Runs in the prefix and X server of tests/win/wine_env.sh.
set -euo pipefail
build=$1
runs=${2:-9}
cd "$build/bench/win"
wine win_startup_compare.exe --runs "$runs" win_kymora_probe.exe win_empty_window_controls.exe win_empty_window.exe

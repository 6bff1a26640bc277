#!/usr/bin/env bash
# Kymora's performance figures, each a ratio against a baseline measured in
# the same run:
#   - start-up to the first painted frame and peak resident memory, beside an
#     empty Qt main window with a menu bar built in the same tree;
#   - idle cost: CPU time and wake-ups once the window has been up a second;
#   - redraw: ComputeTrace beside the bare sines it needs, DrawGraph beside
#     plain line drawing, and redraws of huge typed settings at pixel ratio 2;
#   - where Wine is installed, the Windows program's start-up and memory
#     beside an empty Win32 window with the common controls 6.
#
#   bench/run_all.sh
#
# Builds what it needs in build/ (or $KYMORA_BUILD_DIR) as RelWithDebInfo.
# Windows open on a private Xvfb server when xvfb-run is installed, else on
# Qt's offscreen platform.  KYMORA_BENCH_RUNS sets the start-up runs per
# program (default 21).  Exits 1 when any target is missed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYMORA_BUILD_DIR:-$root/build}
runs=${KYMORA_BENCH_RUNS:-21}

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target kymora_probe empty_window startup_compare trace_bench draw_bench

missed=0
section() { printf '\n== %s ==\n' "$1"; }

section "Start-up, memory and idle cost: Kymora beside an empty main window"
compare=("$build_dir/bench/startup_compare" --runs "$runs" --idle-seconds 3
         "$build_dir/bench/kymora_probe" "$build_dir/bench/empty_window")
if command -v xvfb-run >/dev/null; then
    echo "(on Xvfb)"
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${compare[@]}" || missed=1
else
    echo "(on Qt's offscreen platform)"
    QT_QPA_PLATFORM=offscreen "${compare[@]}" || missed=1
fi

section "Redraw: ComputeTrace beside its sines"
"$build_dir/bench/trace_bench" || missed=1

section "Redraw: DrawGraph beside plain lines, and huge typed settings at pixel ratio 2"
QT_QPA_PLATFORM=offscreen "$build_dir/bench/draw_bench" || missed=1

# The Windows program's start-up and memory under Wine, where Wine and the
# cross compilers are installed (build-win64/, its own Wine prefix).
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    section "Windows: start-up and memory under Wine, beside an empty window with the common controls"
    (cd "$root" && cmake --preset win64 >/dev/null \
        && cmake --build --preset win64 --target win_kymora_probe win_empty_window win_empty_window_controls \
            win_startup_compare) >/dev/null
    "$root/tests/win/wine_env.sh" "$root/build-win64/wineprefix" \
        bash "$root/bench/win/run.sh" "$root/build-win64" "$runs" || missed=1
fi

if [ "$missed" -ne 0 ]; then
    echo; echo "Some targets were missed (marked MISSED above)."
fi
exit "$missed"

#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kymora, builds it, and plays or tests it.
#
#   scripts/dev.sh play    install what is missing, build, start the game
#   scripts/dev.sh test    install what is missing, build, run every test headless,
#                          then again under ASan + UBSan, then each fuzzer briefly
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYMORA_BUILD_DIR:-$root/build}

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation2
    # headless and end-to-end tests
    xvfb xauth xdotool x11-utils imagemagick locales-all
    # accessibility tests
    at-spi2-core dbus python3-gi python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
    # sanitizer build and fuzzers (libFuzzer comes with clang's runtime)
    clang-14 libclang-rt-14-dev llvm-14
    # install, package and Windows resource checks
    # (manual page rendering, lintian, and installing the package on a fresh Debian root)
    groff-base man-db lintian debootstrap inotify-tools
    desktop-file-utils appstream dpkg-dev file binutils-mingw-w64-x86-64
    # window manager tests
    openbox
)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build_dir"
}

# The whole test suite again, built with ASan and UBSan; any report aborts
# its test (see the asan presets in CMakePresets.json).
sanitized_tests() {
    (cd "$root" && cmake --preset asan && cmake --build --preset asan && ctest --preset asan)
}

# Each fuzzer for a short, seeded, bounded run from the seed corpus; what
# it finds on the way is kept out of the tree.
fuzz_briefly() {
    (cd "$root" && cmake --preset fuzz && cmake --build --preset fuzz)
    local seconds=${KYMORA_FUZZ_SECONDS:-20} target found
    for target in parse_number number_roundtrip model; do
        found=$(mktemp -d)
        echo "Fuzzing $target for up to ${seconds}s"
        ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
        UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
            "$root/build-fuzz/fuzz/${target}_fuzzer" -seed=1 -max_total_time="$seconds" -runs=5000000 \
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$found/" \
            "$found" "$root/fuzz/corpus/$target" \
            || { echo "fuzzer $target failed; the input that failed is in $found" >&2; return 1; }
        rm -rf "$found"
    done
}

case "${1:-}" in
play)
    install_missing
    build
    exec "$build_dir/app/kymora"
    ;;
test)
    install_missing
    build
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure
    sanitized_tests
    fuzz_briefly
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac

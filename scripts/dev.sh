#!/usr/bin/env bash
# Sets up a Debian machine, 12 (bookworm) or newer, for Kymora, builds it, and plays or tests it.
#
#   scripts/dev.sh play    install what playing needs, build the game alone, start it
#   scripts/dev.sh web     install what the web build needs, build the site into
#                          build-web/site/ and serve it on http://127.0.0.1:8000/
#   scripts/dev.sh package install what making the release needs (no test tools),
#                          and make the upstream tarball, the Debian source and
#                          binary packages, the site's tarball and their
#                          SHA256SUMS in out/ (scripts/release.sh)
#   scripts/dev.sh test    install what the tests need, build, run every test headless,
#                          then the web build's tests in Chromium, Firefox and WebKit,
#                          then again under ASan + UBSan, then each fuzzer briefly,
#                          then the release with Debian's QA tools (lintian,
#                          uscan, reprotest, hardening-check, sbuild on Debian
#                          12, 13 and unstable, piuparts and autopkgtest on
#                          fresh Debian roots), then the same test
#                          command from a clean clone on a fresh root of this release
#                          and of the other one (scripts/fresh_root_suite.sh);
#                          prints how long each phase took
#
# KYMORA_NESTED=1 (set by scripts/fresh_root_suite.sh) leaves out the sanitizer
# and fuzzing phases, the release and its Debian QA and the fresh roots'
# suites, and plays the browser suite in Chromium alone.  KYMORA_WEB_ENGINES
# (chromium,firefox,webkit) chooses the browser engines otherwise; the
# default is all three.
# Package names that differ between releases are chosen by /etc/os-release
# (KYMORA_OS_RELEASE names another file, for the tests).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYMORA_BUILD_DIR:-$root/build}

# --- The release and what each command needs on it ------------------------------

# The Debian release this machine runs, from /etc/os-release (read, not
# sourced): its codename, and the names that differ between releases, for
# Debian 12 or 13; a newer release (testing, unstable, or a later number)
# gets the names of the newest release this script knows, 13.  Anything
# else stops here with one line saying what was found and what is needed.
os_release=${KYMORA_OS_RELEASE:-/etc/os-release}
os_field() {
    sed -n "s/^$1=//p" "$os_release" | tail -n 1 | sed -e 's/^"\(.*\)"$/\1/' -e "s/^'\(.*\)'$/\1/"
}
release_needed="Kymora's set-up needs Debian 12 (bookworm) or newer"
if [ ! -f "$os_release" ] || [ ! -r "$os_release" ]; then
    echo "Found no $os_release to tell which system this is; $release_needed." >&2
    exit 1
fi
os_id=$(os_field ID)
version_id=$(os_field VERSION_ID)
codename=$(os_field VERSION_CODENAME)
os_name=$(os_field PRETTY_NAME)
if [ -z "$os_id" ]; then
    echo "$os_release names no system (it has no ID= line); $release_needed." >&2
    exit 1
elif [ "$os_id" != debian ]; then
    echo "This is ${os_name:-$os_id ${version_id}}, not Debian; $release_needed." >&2
    exit 1
fi
case "$codename/$version_id" in
bookworm/* | /12) release=bookworm ;;
trixie/* | /13) release=trixie ;;
*/*[!0-9]* | */)
    # Testing and unstable name a codename and no version.
    if [ -n "$codename" ] && [ -z "$version_id" ]; then
        release=newer
    else
        echo "$os_release names Debian with no usable version (VERSION_ID='$version_id', VERSION_CODENAME='$codename'); $release_needed." >&2
        exit 1
    fi
    ;;
*)
    if [ "$version_id" -ge 14 ] 2>/dev/null; then
        release=newer
    else
        echo "This is ${os_name:-Debian $version_id}; $release_needed." >&2
        exit 1
    fi
    ;;
esac
case $release in
bookworm) codename=bookworm other_codename=trixie llvm=14 liberation=fonts-liberation2 ;;
trixie) codename=trixie other_codename=bookworm llvm=19 liberation=fonts-liberation ;;
newer)
    echo "NOTE: ${os_name:-Debian ${version_id:-$codename}} is newer than Debian 13 (trixie); Kymora's set-up uses Debian 13's package names." >&2
    other_codename=trixie llvm=19 liberation=fonts-liberation
    ;;
esac

# What the Windows build and release need, one a line, and with `test` also
# what its tests under Wine need: the same names on Debian 12 (Wine 8) and
# 13 (Wine 10).  The 32-bit Wine is an i386 package, which install_missing
# enables the architecture for.
windows_packages() {
    printf '%s\n' g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix nsis zip python3 librsvg2-bin
    [ "${1:-}" != test ] || printf '%s\n' googletest wine wine64 wine32:i386 fonts-wine xvfb xauth file binutils
}

# The packages one command needs on this release, one a line.  `play` gets
# the build tools and what the game links and shows with; `test` adds what
# the test suite, the sanitizers, the fuzzers and the package checks use.
packages_for() {
    local list=()
    case $1 in
    play)
        list=(
            cmake ninja-build g++ pkg-config
            qt6-base-dev qt6-base-dev-tools
            # the SVG icon rendered to the sizes of the icon theme
            librsvg2-bin
            # the face the window is laid out in (Liberation 2: on Debian 12
            # fonts-liberation2, from 13 on fonts-liberation); Qt's Wayland
            # platform, for Debian 13's default desktop session
            "$liberation" qt6-wayland
        )
        ;;
    test)
        mapfile -t list < <(packages_for play)
        list+=(
            libgtest-dev libbenchmark-dev
            # headless and end-to-end tests
            xvfb xauth xdotool x11-utils imagemagick locales-all
            # accessibility tests
            at-spi2-core dbus python3-gi python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
            # sanitizer build and fuzzers (libFuzzer comes with clang's runtime)
            "clang-$llvm" "libclang-rt-$llvm-dev" "llvm-$llvm"
            # install, package and Windows resource checks (manual page rendering,
            # lintian, uscan); fresh Debian roots and tarballs, and the
            # subordinate ids of the user sbuild and autopkgtest run as
            groff-base man-db lintian mmdebstrap uidmap
            desktop-file-utils appstream dpkg-dev file binutils-mingw-w64-x86-64
            # Debian's QA tools on the release: sbuild, piuparts, autopkgtest,
            # reprotest with the tools of its variations, hardening-check
            # (devscripts), blhc and mandoc's lint; what differs when two builds differ
            sbuild piuparts autopkgtest reprotest faketime disorderfs fuse3 locales-all devscripts blhc mandoc
            diffoscope-minimal
            # window manager tests; the game on a Wayland compositor, and
            # reading its screenshots
            openbox weston python3-pil
            # the suites on fresh roots, from a clone of this tree
            git
        )
        mapfile -t -O "${#list[@]}" list < <(packages_for web)
        # the Windows build, its tests under Wine and its installer
        mapfile -t -O "${#list[@]}" list < <(windows_packages test)
        # the release's Debian build, in the package checks
        mapfile -t -O "${#list[@]}" list < <(packages_for debian-build)
        # the browser tests: Debian's Chromium, driven through npm packages;
        # Firefox ESR, for the page played with the screen reader and, but in
        # the nested runs on fresh roots (Chromium alone there), for the
        # browser suite; WebKitGTK's WebDriver (MiniBrowser comes with its
        # library), for the browser suite in WebKit, but in the nested runs
        list+=(chromium firefox-esr)
        [ -n "${KYMORA_NESTED:-}" ] || list+=(webkit2gtk-driver)
        # npm, unless this machine's Node.js brings its own
        command -v npm >/dev/null || list+=(npm)
        ;;
    package)
        # the game and the site, then dpkg-buildpackage with debhelper and
        # the Build-Depends of debian/control (the tests the Debian build
        # runs among them); git makes the upstream tarball of the last
        # commit; the Windows programs, their zip and their installer
        mapfile -t list < <({ packages_for play; packages_for web; packages_for debian-build; printf '%s\n' git; windows_packages; } | awk '!seen[$0]++')
        ;;
    debian-build)
        # debian/control's Build-Depends, and build-essential, which
        # dpkg-buildpackage takes for granted
        list=(
            build-essential debhelper dpkg-dev cmake ninja-build qt6-base-dev librsvg2-bin
            libgtest-dev "$liberation" appstream desktop-file-utils mandoc
        )
        ;;
    web)
        # emscripten brings Node.js; esbuild bundles and minifies the
        # page's scripts;
        # caddy serves the site, its precompressed files included
        # googletest: the core's suites, which the web build runs under node
        list=(cmake ninja-build emscripten esbuild caddy python3 googletest)
        ;;
    *) echo "packages_for: no command '$1'" >&2; return 1 ;;
    esac
    printf '%s\n' "${list[@]}"
}

# Installs, through apt-get, whichever of the packages that command needs is
# not installed yet.
install_missing() {
    local missing=() p
    while read -r p; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done < <(packages_for "$1" | awk '!seen[$0]++')
    [ ${#missing[@]} -eq 0 ] && return 0
    # 32-bit Wine comes from the i386 architecture, which a fresh machine lacks.
    local add_i386=
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
        add_i386=1
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Kymora's '$1' needs packages that are not installed, and without root or sudo it cannot install them." >&2
            echo "As root, run:" >&2
            echo "  ${add_i386:+dpkg --add-architecture i386 && }apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    [ -z "$add_i386" ] || "${sudo[@]}" dpkg --add-architecture i386
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The user sbuild and autopkgtest run as (in their unshare modes, which
# want a user who is not root, with subordinate ids: useradd gives a new
# user its ranges in /etc/subuid and /etc/subgid).  Made once, as root; on
# the fresh roots of the nested runs, which build no packages, not at all.
make_build_user() {
    local user=${KYMORA_SBUILD_USER:-kymora-build}
    [ "$(id -u)" -eq 0 ] && [ -z "${KYMORA_NESTED:-}" ] || return 0
    id "$user" >/dev/null 2>&1 && return 0
    echo "Making the user $user, which sbuild and autopkgtest run as"
    useradd --create-home --shell /usr/sbin/nologin --comment "Kymora's package builds" "$user"
}

set_up_tests() {
    install_missing test
    make_build_user
}

# Builds the tree in $build_dir: with everything for `test`, the game alone
# for `play` (no tests or benchmarks, which need what play does not install).
build() {
    local everything=ON
    [ "$1" = play ] && everything=OFF
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKYMORA_BUILD_TESTS=$everything -DKYMORA_BUILD_BENCHMARKS=$everything
    cmake --build "$build_dir"
}

# The whole test suite again, built with ASan and UBSan; any report aborts
# its test (see the asan presets in CMakePresets.json).
sanitized_tests() {
    (cd "$root" && cmake --preset asan && cmake --build --preset asan && ctest --preset asan)
}

# The web build and its tests: the site built with emscripten, the module
# against the desktop's number text, and the page played in headless
# Chromium and Firefox (puppeteer-core and axe-core, pinned in
# package-lock.json) and in WebKitGTK's MiniBrowser (WebKitWebDriver, on an
# Xvfb of its own); on fresh roots in Chromium alone.
web_tests() {
    (cd "$root" && npm ci --no-audit --no-fund --ignore-scripts)
    if [ -n "${KYMORA_NESTED:-}" ]; then
        KYMORA_WEB_ENGINES=${KYMORA_WEB_ENGINES:-chromium} "$root/scripts/web.sh" test
    else
        KYMORA_WEB_ENGINES=${KYMORA_WEB_ENGINES:-chromium,firefox,webkit} "$root/scripts/web.sh" test
    fi
}

# Each fuzzer for a short, seeded, bounded run from the seed corpus; what
# it finds on the way is kept out of the tree.
fuzz_briefly() {
    (cd "$root" && cmake --preset fuzz -DCMAKE_CXX_COMPILER="clang++-$llvm" \
        && cmake --build --preset fuzz)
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

# The release (scripts/release.sh: dpkg-buildpackage) and its checks in one
# ctest run, so that it is built once: lintian, uscan, its contents and
# times, reprotest, sbuild on Debian 12, 13 and unstable, then piuparts and
# autopkgtest on fresh roots.
release_checks() {
    # Two at a time: the sbuild builds beside the checks on fresh roots,
    # which mostly wait for apt (the release's build and reprotest run alone).
    run_ctest --label-regex '^(package|fresh_root)$' --parallel 2
}

# --- Phases of the test command, each timed ----------------------------------

phase_names=()
phase_seconds=()
phase_results=()
# Runs one phase: its name, then the command.
phase() {
    local name=$1 started=$SECONDS status
    shift
    echo "=== $name"
    # In a subshell of its own, where a failing command stops the phase
    # (set -e does not act in a function called as part of `||`).
    set +e
    (set -e; "$@")
    status=$?
    set -e
    phase_names+=("$name")
    phase_seconds+=($((SECONDS - started)))
    case $status in
    0) phase_results+=(passed) ;;
    77) phase_results+=(skipped) ;;
    *) phase_results+=(FAILED) ;;
    esac
    [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || return "$status"
}

print_timings() {
    local i
    [ ${#phase_names[@]} -gt 0 ] || return 0
    echo
    echo "Phases of scripts/dev.sh test on Debian ${version_id:-unstable} ($codename)${KYMORA_NESTED:+, nested}:"
    for i in "${!phase_names[@]}"; do
        printf '  %-34s %6ss  %s\n' "${phase_names[$i]}" "${phase_seconds[$i]}" "${phase_results[$i]}"
    done
    printf '  %-34s %6ss\n' total "$SECONDS"
}

# ctest over the build, with its own arguments; the reasons of the tests it
# skipped are printed after its summary.
run_ctest() {
    local status=0
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure "$@" || status=$?
    grep -h '^SKIP: ' "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true
    return "$status"
}

case "${1:-}" in
play)
    install_missing play
    build play
    exec "$build_dir/app/kymora"
    ;;
test)
    trap 'status=$?; print_timings; exit $status' EXIT
    phase "set-up (apt-get)" set_up_tests
    phase "build" build test
    phase "host suite" run_ctest --label-exclude '^(fresh_root|package)$'
    phase "web build and browser tests" web_tests
    phase "Windows build and suite under Wine" "$root/scripts/windows_suite.sh"
    if [ -z "${KYMORA_NESTED:-}" ]; then
        phase "sanitizer suite (ASan + UBSan)" sanitized_tests
        phase "fuzzers" fuzz_briefly
    fi
    if [ -z "${KYMORA_NESTED:-}" ]; then
        phase "release and its Debian QA" release_checks
        phase "this release's suite, fresh root" "$root/scripts/fresh_root_suite.sh" "$codename"
        phase "the other release's suite" "$root/scripts/fresh_root_suite.sh" "$other_codename"
    fi
    ;;
web)
    install_missing web
    exec "$root/scripts/web.sh" serve
    ;;
package)
    install_missing package
    exec "$root/scripts/release.sh" "${@:2}"
    ;;
*)
    echo "usage: $0 play|test|web|package" >&2
    exit 2
    ;;
esac

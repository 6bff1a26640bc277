# Shared by the shipping checks; sourced, not run.
#
#   require_tools TOOL...   skip the check (exit 77) unless every tool is there
#   need_tools TOOL...      fail the check unless every tool is there, for
#                           checks that must never pass by being skipped
#   fail MESSAGE            end the check as failed
#   make_package BUILD      build the Debian package of the build folder BUILD
#                           into $work/package; its path is then in $deb
#   $work                   a scratch folder, removed when the check ends

require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

fail() { echo "FAIL: $*" >&2; exit 1; }

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/dev.sh installs it)"
    done
}

make_package() {
    local build=$1 debs
    mkdir -p "$work/package"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 \
        || { cat "$work/cpack.log"; fail "cpack failed"; }
    debs=("$work"/package/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
    deb=${debs[0]}
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

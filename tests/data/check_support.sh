# Shared by the shipping checks; sourced, not run.
#
#   require_tools TOOL...   skip the check (exit 77) unless every tool is there
#   need_tools TOOL...      fail the check unless every tool is there, for
#                           checks that must never pass by being skipped
#   fail MESSAGE            end the check as failed
#   release_artefacts DIR   the release that scripts/release.sh made in DIR (the
#                           test release_artefacts): sets $deb, $dbgsym, $dsc,
#                           $changes, $orig, $upstream_tarball, $site and
#                           $screenshot to their paths
#   hardening_check_program PROGRAM
#                           fail unless hardening-check finds PROGRAM a PIE with
#                           stack protection, fortified functions, read-only
#                           relocations and immediate binding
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

release_artefacts() {
    local dir=$1 name
    [ -f "$dir/SHA256SUMS" ] || fail "no release in $dir (the test release_artefacts makes it)"
    (cd "$dir" && sha256sum --quiet -c SHA256SUMS) || fail "the release in $dir does not match its SHA256SUMS"
    deb= dbgsym= dsc= changes= orig= upstream_tarball= site= screenshot=
    for name in $(awk '{ print $2 }' "$dir/SHA256SUMS"); do
        case $name in
        kymora-dbgsym_*.deb) dbgsym=$dir/$name ;;
        kymora_*.deb) deb=$dir/$name ;;
        *.dsc) dsc=$dir/$name ;;
        *.changes) changes=$dir/$name ;;
        *.orig.tar.gz) orig=$dir/$name ;;
        kymora-site-*.tar.gz) site=$dir/$name ;;
        kymora-[0-9]*.tar.gz) upstream_tarball=$dir/$name ;;
        kymora-*-screenshot.png) screenshot=$dir/$name ;;
        esac
    done
    [ -n "$deb" ] && [ -n "$dbgsym" ] && [ -n "$dsc" ] && [ -n "$changes" ] && [ -n "$orig" ] && [ -n "$upstream_tarball" ] && [ -n "$site" ] && [ -n "$screenshot" ] \
        || fail "the release in $dir lacks an artefact: $(awk '{ print $2 }' "$dir/SHA256SUMS" | paste -sd' ')"
}

# hardening-check's five verdicts that the program must pass: PIE, stack
# protector, fortified functions (_FORTIFY_SOURCE, which blhc also finds on
# every compile line of the build log), read-only relocations, immediate
# binding.  Its verdicts on stack clash and control-flow protection are
# shown, not required: Debian 12's dpkg-buildflags gives neither flag, and
# where the build uses them (from Debian 13 on) hardening-check still says
# "unknown" and "no".
hardening_check_program() {
    local out property
    out=$(hardening-check "$1" 2>&1) || true
    echo "$out"
    for property in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
        'Read-only relocations' 'Immediate binding'; do
        grep -q "^ $property: yes" <<<"$out" || fail "hardening-check: $1 fails '$property'"
    done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

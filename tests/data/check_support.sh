# Shared by the shipping checks; sourced, not run.
#
#   require_tools TOOL...   skip the check (exit 77) unless every tool is there
#   fail MESSAGE            end the check as failed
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

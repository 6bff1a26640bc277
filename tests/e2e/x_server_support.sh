# Shared by the shell end-to-end tests; sourced first thing, not run.
#
# Runs the test again under xvfb-run, on a private Xvfb of the size in
# $x_screen (default 1024x768) on a free display, unless it already runs
# there; then puts Qt on it.
#
#   fail MESSAGE                    ends the test as failed
#   $work                           a scratch folder
#   app_pid                         the program under test, once started
# At exit the program is ended and $work is removed; xvfb-run ends the
# server.

fail() { echo "FAIL: $*"; exit 1; }

if [ -z "${KYMORA_IN_XVFB_RUN:-}" ]; then
    command -v xvfb-run >/dev/null || fail "xvfb-run (xvfb) is not installed"
    # -noreset: the server stays up between clients, so a client that comes
    # just as the last one leaves is not turned away.
    KYMORA_IN_XVFB_RUN=1 exec xvfb-run --auto-servernum \
        --server-args="-screen 0 ${x_screen:-1024x768}x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb

work=$(mktemp -d)
cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

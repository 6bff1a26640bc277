# Shared by the shell end-to-end tests; sourced, not run.
#
#   start_x_server [WIDTHxHEIGHT]   a private Xvfb on a display of its own
#                                   choosing; exports DISPLAY and puts Qt on it
#   fail MESSAGE                    ends the test as failed
#   $work                           a scratch folder
#   app_pid                         the program under test, once started
# At exit the program and the server are ended and $work is removed.

work=$(mktemp -d)
cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

start_x_server() {
    # -noreset: the server stays up between clients, so a client that comes
    # just as the last one leaves is not turned away.
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
    x_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    export QT_QPA_PLATFORM=xcb
}

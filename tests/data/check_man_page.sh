#!/usr/bin/env bash
# Installs the build into a staging folder and checks the manual page there:
# it lies in section 6, renders without a single warning through groff and
# through man, passes mandoc's lint (where mandoc is installed), has a NAME line that whatis and apropos can read, and names
# the help file where that installation put it.
#
#   check_man_page.sh <build dir>
# Exits 77 (skipped) when groff or man is not installed.
set -euo pipefail

build=$1

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
require_tools groff man lexgrog
stage=$work/prefix

cmake --install "$build" --prefix "$stage" >/dev/null
page=$stage/share/man/man6/kymora.6.gz
[ -f "$page" ] || fail "no manual page in section 6"
gzip -t "$page" || fail "the manual page is not a sound gzip file"
zcat "$page" >"$work/kymora.6"

# Every warning groff knows of, and man's own checks on top.
groff -man -Tutf8 -ww -z "$work/kymora.6" 2>"$work/groff.err" || fail "groff failed: $(cat "$work/groff.err")"
[ ! -s "$work/groff.err" ] || fail "groff warns: $(cat "$work/groff.err")"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/man.err" \
    || fail "man failed: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
# mandoc's lint, down to its style remarks.
if command -v mandoc >/dev/null; then
    mandoc -T lint -W style "$work/kymora.6" >"$work/mandoc.txt" 2>&1 || fail "mandoc -T lint: $(cat "$work/mandoc.txt")"
    [ ! -s "$work/mandoc.txt" ] || fail "mandoc -T lint finds: $(cat "$work/mandoc.txt")"
fi

whatis=$(lexgrog "$page") || fail "lexgrog cannot read the NAME section"
grep -q ': "kymora - ' <<<"$whatis" || fail "the NAME line does not name kymora: $whatis"

# The rendered page: its title in section 6, the sections a reader looks
# for, every menu command, and the help file's installed path, each a line
# of its own, however deep the formatter indents it (groff 1.22 and 1.23
# indent a tagged paragraph by seven spaces, 1.24 by five).
sed 's/^[[:space:]]*//' "$work/page.txt" >"$work/page-lines.txt"
head -n 1 "$work/page.txt" | grep -q '^KYMORA(6) ' || fail "the page is not titled KYMORA(6)"
for heading in NAME SYNOPSIS DESCRIPTION 'MENU COMMANDS' FILES; do
    grep -qx "$heading" "$work/page.txt" || fail "the page has no $heading section"
done
for command in 'Game → New Game' 'Game → Show Solution' 'Game → Exit' 'Options → Add Wave' \
    'Options → Remove Wave' 'Options → High Fidelity' 'Help → Kymora Help' 'Help → About Kymora'; do
    grep -qxF "$command" "$work/page-lines.txt" || fail "the page does not describe $command"
done
grep -qxF "$stage/share/games/kymora/Zedida.riz" "$work/page-lines.txt" \
    || fail "the page does not name the installed help file $stage/share/games/kymora/Zedida.riz"

echo "manual page renders cleanly and names $stage/share/games/kymora/Zedida.riz"

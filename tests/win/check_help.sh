#!/usr/bin/env bash
# The Windows program's help: made from the one help document with the
# passages for Windows, none of the desktop's or the page's, every comment
# gone.
#   check_help.sh <kymora-help.html>
set -euo pipefail
help=$1
fail() { echo "$help: $*" >&2; exit 1; }
for words in 'Narrator or NVDA' 'Narrator and NVDA announce it' 'Escape or Alt+F4 closes the About window' \
    'in your web browser' 'Windows says so' 'Enter on the number pad presses it too'; do
    grep -q "$words" "$help" || fail "does not say '$words'"
done
for words in Orca 'help window move' "the page's menu bar" '<!--'; do
    if grep -q -- "$words" "$help"; then fail "says '$words', which is not Windows'"; fi
done
echo "the help is written for Windows"

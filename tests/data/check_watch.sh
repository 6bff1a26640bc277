#!/usr/bin/env bash
# debian/watch finds the release: uscan, pointed at a local web server that
# lists the release's files as the download page would, finds this
# version's upstream tarball under the name the watch file looks for, and
# what it downloads is the source package's .orig tarball, byte for byte.
#
#   check_watch.sh <release dir>
#
# The watch file's own address is replaced by the local server's; nothing
# else of it changes.  No network beyond 127.0.0.1.
set -euo pipefail

dir=$1

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
need_tools uscan python3 dpkg-parsechangelog
release_artefacts "$dir"

# The source package's debian/, as uscan reads it in an unpacked source.
mkdir -p "$work/source" "$work/listing/download" "$work/downloaded"
tar -xJf "${dsc%.dsc}.debian.tar.xz" -C "$work/source"
upstream=$(dpkg-parsechangelog -l "$work/source/debian/changelog" -S Version | sed 's/-[^-]*$//')

# The download page: every file the release publishes.
for name in $(awk '{ print $2 }' "$dir/SHA256SUMS") SHA256SUMS; do
    ln -s "$dir/$name" "$work/listing/download/$name"
done
python3 -u -m http.server --bind 127.0.0.1 --directory "$work/listing" 0 >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
port=
for _ in $(seq 1 200); do
    port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    kill -0 "$server" 2>/dev/null || fail "the local web server ended: $(cat "$work/server.log")"
    sleep 0.1
done
[ -n "$port" ] || fail "the local web server did not start: $(cat "$work/server.log")"

grep -Eq '^https?://' "$work/source/debian/watch" || fail "debian/watch names no address"
sed -E -i "s|^https?://[^/ ]+/|http://127.0.0.1:$port/|" "$work/source/debian/watch"

(cd "$work/source" && env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY \
    uscan --no-conf --dehs --download-current-version --destdir "$work/downloaded") \
    >"$work/dehs.xml" 2>"$work/uscan.err" || fail "uscan failed: $(cat "$work/dehs.xml" "$work/uscan.err")"
cat "$work/dehs.xml"
field() { sed -n "s|.*<$1>\(.*\)</$1>.*|\1|p" "$work/dehs.xml"; }
[ "$(field upstream-version)" = "$upstream" ] || fail "uscan finds upstream version '$(field upstream-version)', not $upstream"
[ "$(field upstream-url)" = "http://127.0.0.1:$port/download/kymora-$upstream.tar.gz" ] \
    || fail "uscan finds '$(field upstream-url)', not the release's kymora-$upstream.tar.gz"
! grep -q '<warnings>' "$work/dehs.xml" || fail "uscan warns: $(field warnings)"
got=$work/downloaded/$(basename "$orig")
[ -f "$got" ] || fail "uscan made no $(basename "$orig"): $(ls "$work/downloaded")"
cmp -s "$got" "$orig" || fail "what uscan downloaded is not the release's $(basename "$orig")"
echo "uscan finds kymora-$upstream.tar.gz in the release's listing, the same bytes as $(basename "$orig")"

#!/usr/bin/env bash
# Builds the release artefacts of the tree's last commit twice and checks
# that both builds give the same bytes: two clones in folders of different
# names and depths, the first built under umask 022, the second under 077
# and later, each with scripts/release.sh from scratch.  When an artefact
# differs, diffoscope shows where.
#
#   check_reproducible.sh <source tree>
#
# Uncommitted changes are not in the clones.  Fails, rather than skipping,
# when a tool is missing.
set -euo pipefail

tree=$(cd "$1" && pwd)

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
need_tools git diffoscope cpack dpkg-shlibdeps emcc

if [ -n "$(git -C "$tree" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "NOTE: checking the commit $(git -C "$tree" rev-parse --short HEAD); uncommitted changes are not in it"
fi

# One build: a clone at the given path, released under the given umask.
build_in() {
    local dir=$1 mask=$2 started
    git clone --quiet --no-hardlinks "$tree" "$dir/src"
    started=$(date -u +%T)
    echo "building in $dir/src under umask $mask, from $started"
    (umask "$mask" && cd "$dir/src" \
        && KYMORA_RELEASE_CMAKE_ARGS='' nice scripts/release.sh "$dir/out") >"$dir/release.log" 2>&1 \
        || { tail -n 40 "$dir/release.log" >&2; fail "scripts/release.sh failed in $dir/src"; }
    # The second build must not start in the same second as the first.
    while [ "$(date -u +%T)" = "$started" ]; do sleep 0.1; done
}

first=$work/a
second=$work/build-of-the-same-commit/b
mkdir -p "$first" "$second"
build_in "$first" 022
build_in "$second" 077

cat "$first/out/SHA256SUMS"
artefacts=$(awk '{ print $2 }' "$first/out/SHA256SUMS")
[ "$(wc -l <<<"$artefacts")" -eq 4 ] \
    || fail "expected a package, a tarball, the Windows zip and installer; SHA256SUMS lists: $artefacts"
(cd "$first/out" && sha256sum --quiet -c SHA256SUMS) || fail "the first build's SHA256SUMS does not match its files"

differ=0
for name in $artefacts SHA256SUMS; do
    [ -f "$second/out/$name" ] || { echo "the second build made no $name" >&2; differ=1; continue; }
    if ! cmp -s "$first/out/$name" "$second/out/$name"; then
        echo "$name differs between the two builds:" >&2
        timeout 600 diffoscope --text - --max-report-size 200000 "$first/out/$name" "$second/out/$name" >&2 || true
        differ=1
    fi
done
[ "$differ" -eq 0 ] || fail "two builds of the same commit gave different artefacts"

# The time in them is the commit's.
epoch=$(git -C "$tree" log -1 --format=%ct)
deb=$first/out/$(grep -o 'kymora_[^ ]*\.deb' "$first/out/SHA256SUMS")
tarball=$first/out/$(grep -o 'kymora-site-[^ ]*\.tar\.gz' "$first/out/SHA256SUMS")
expected=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')
dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{ print $4 " " substr($5, 1, 5) }' | sort -u >"$work/deb_times"
tar -tzv --full-time --utc -f "$tarball" | awk '{ print $4 " " substr($5, 1, 5) }' | sort -u >"$work/site_times"
for f in deb_times site_times; do
    [ "$(cat "$work/$f")" = "$expected" ] \
        || fail "${f%_times}: files carry the times $(paste -sd, "$work/$f"), not only the last commit's $expected"
done
echo "the package and the site's tarball are the same bytes in both builds, dated $expected"

#!/usr/bin/env bash
# `scripts/dev.sh package` run by a user who is not root and has no sudo,
# on a machine that lacks what packaging needs: it names every package to
# install in one apt-get line for root to run, exits non-zero, and neither
# installs nor builds anything.
#
#   check_package_without_root.sh <source tree>
#
# The machine is made to look bare by a dpkg-query that knows no package,
# and sudo is kept out of reach by a PATH of the few tools the script needs.
# Run as root, the command runs as the user nobody.
set -euo pipefail

tree=$(cd "$1" && pwd)

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$tree/scripts/dev.sh" "$work/tree/scripts/"
for tool in bash env dirname id grep sed cat awk; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
chmod -R a+rX "$work"
chmod a+x "$work/bin/dpkg-query"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv (util-linux) is not installed"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
status=0
"${as_user[@]}" env -i PATH="$work/bin" HOME=/nonexistent \
    bash "$work/tree/scripts/dev.sh" package >"$work/stdout" 2>"$work/stderr" || status=$?
cat "$work/stdout" "$work/stderr"

[ "$status" -ne 0 ] || fail "scripts/dev.sh package succeeded without root, sudo or its packages"
line=$(grep -E '^ *apt-get install ' "$work/stderr") || fail "no apt-get line for root on standard error"
words=$(tr -s ' ' '\n' <<<"$line")
for package in cmake ninja-build g++ qt6-base-dev emscripten node-terser dpkg-dev debhelper libgtest-dev git; do
    grep -qxF -- "$package" <<<"$words" || fail "the apt-get line does not name $package: $line"
done
for test_tool in lintian piuparts reprotest xvfb chromium diffoscope-minimal; do
    ! grep -qxF -- "$test_tool" <<<"$words" || fail "the apt-get line names the test tool $test_tool: $line"
done
[ "$(sort <<<"$words" | uniq -d)" = "" ] || fail "the apt-get line names a package twice: $line"
! grep -q '^Installing:' "$work/stdout" || fail "it tried to install"
[ ! -e "$work/tree/build-release" ] && [ ! -e "$work/tree/out" ] || fail "it went on to build"
echo "without root or sudo, scripts/dev.sh package names what to install and stops (exit $status)"

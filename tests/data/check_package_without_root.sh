#!/usr/bin/env bash
# scripts/dev.sh's set-up on a machine that lacks what it needs, run by a
# user who is not root and has no sudo, for each kind of /etc/os-release it
# may meet (a fake one, named by KYMORA_OS_RELEASE):
#
# - on Debian 12, 13, a later number, testing or unstable, `package` names
#   every package to install in the one command it prints for root, exits
#   non-zero, and neither installs nor builds anything; that command, run as
#   it stands (against a dpkg and an apt-get that only note their
#   arguments), enables i386 where a package needs it, updates apt's lists
#   and installs; a release newer than 13 gets Debian 13's names and one line
#   that says so;
# - on another system, an older Debian, or with no or a malformed
#   os-release, it stops with one line that says what it found and what it
#   needs.
#
#   check_package_without_root.sh <source tree>
#
# The machine is made to look bare by a dpkg-query that knows no package,
# and sudo is kept out of reach by a PATH of the few tools the script needs.
# Run as root, the command runs as the user nobody.
set -euo pipefail

tree=$(cd "$1" && pwd)

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"

mkdir -p "$work/tree/scripts" "$work/bin" "$work/root-bin" "$work/os"
cp "$tree/scripts/dev.sh" "$work/tree/scripts/"
for tool in bash env dirname id grep sed cat awk tail; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
# No foreign architecture yet, as on a fresh machine.
printf '#!/bin/sh\n[ "$1" = --print-foreign-architectures ] || exit 1\n' >"$work/bin/dpkg"
# What root runs the printed command with: tools that note their arguments.
for tool in dpkg apt-get; do
    printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n' "$tool" >"$work/root-bin/$tool"
done
chmod -R a+rX "$work"
chmod a+x "$work/bin/dpkg-query" "$work/bin/dpkg" "$work/root-bin"/*

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv (util-linux) is not installed"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# Runs `scripts/dev.sh COMMAND` with the os-release file OS; sets $status,
# and leaves its output in $work/stdout and $work/stderr.
run_dev() {
    status=0
    rm -rf "$work/tree/build-release" "$work/tree/out"
    "${as_user[@]}" env -i PATH="$work/bin" HOME=/nonexistent KYMORA_OS_RELEASE="$2" \
        bash "$work/tree/scripts/dev.sh" "$1" >"$work/stdout" 2>"$work/stderr" || status=$?
}

# One os-release a line: a name, then its lines separated by '|'.
os_file() { tr '|' '\n' <<<"$2" >"$work/os/$1"; echo "$work/os/$1"; }

# --- Debian 12 on: the command for root ----------------------------------------------

# name | os-release | liberation face | newer or known
supported=(
    "bookworm|ID=debian|VERSION_ID=\"12\"|VERSION_CODENAME=bookworm|fonts-liberation2|known"
    "trixie|ID=debian|VERSION_ID=\"13\"|VERSION_CODENAME=trixie|fonts-liberation|known"
    "forky|ID=debian|VERSION_ID=\"14\"|VERSION_CODENAME=forky|fonts-liberation|newer"
    "sid|PRETTY_NAME=\"Debian GNU/Linux forky/sid\"|ID=debian|VERSION_CODENAME=forky|fonts-liberation|newer"
)
for case in "${supported[@]}"; do
    IFS='|' read -r -a fields <<<"$case"
    name=${fields[0]}
    n=${#fields[@]}
    newer=${fields[n - 1]} liberation=${fields[n - 2]}
    os=$(os_file "$name" "$(IFS='|'; echo "${fields[*]:1:n-3}")")
    for command in package test; do
        run_dev "$command" "$os"
        [ "$status" -ne 0 ] || fail "$name: scripts/dev.sh $command succeeded without root, sudo or its packages"
        line=$(grep -E '^ +(dpkg|apt-get) ' "$work/stderr") \
            || fail "$name: $command prints no command for root: $(cat "$work/stderr")"
        [ "$(wc -l <<<"$line")" -eq 1 ] || fail "$name: $command prints more than one command line: $line"
        notes=$(grep -c 'newer than Debian 13' "$work/stderr" || true)
        if [ "$newer" = newer ]; then
            [ "$notes" -eq 1 ] || fail "$name: $command does not say once that it uses Debian 13's names: $(cat "$work/stderr")"
        else
            [ "$notes" -eq 0 ] || fail "$name: $command calls a known release newer: $(cat "$work/stderr")"
        fi
        ! grep -q '^Installing:' "$work/stdout" || fail "$name: $command tried to install"
        [ ! -e "$work/tree/build-release" ] && [ ! -e "$work/tree/out" ] || fail "$name: $command went on to build"

        # The printed command, run as it stands.
        : >"$work/calls"
        env -i PATH="$work/root-bin:/usr/bin:/bin" CALLS="$work/calls" bash -euc "$line" \
            || fail "$name: the printed command fails to run: $line"
        install=$(grep '^apt-get install ' "$work/calls") || fail "$name: the printed command installs nothing: $line"
        words=$(tr -s ' ' '\n' <<<"$install")
        [ "$(sort <<<"$words" | uniq -d)" = "" ] || fail "$name: the command names a package twice: $install"
        expected="apt-get update"
        if [ "$command" = test ]; then
            # Wine's 32-bit half is an i386 package.
            grep -qxF wine32:i386 <<<"$words" || fail "$name: test's command does not install wine32:i386"
            expected=$'dpkg --add-architecture i386\napt-get update'
        fi
        [ "$(grep -v '^apt-get install ' "$work/calls")" = "$expected" ] \
            || fail "$name: the printed command does not run '${expected//$'\n'/; }' before installing: $line"
        [ "$(tail -n 1 "$work/calls")" = "$install" ] || fail "$name: the command does not install last: $line"
        for package in cmake ninja-build g++ qt6-base-dev librsvg2-bin "$liberation" emscripten esbuild \
            dpkg-dev debhelper libgtest-dev git; do
            grep -qxF -- "$package" <<<"$words" || fail "$name: $command's command does not name $package: $install"
        done
        if [ "$command" = package ]; then
            for test_tool in lintian piuparts reprotest xvfb chromium diffoscope-minimal wine32:i386; do
                ! grep -qxF -- "$test_tool" <<<"$words" || fail "$name: package's command names the test tool $test_tool: $install"
            done
        fi
    done
    echo "$name: without root or sudo, package and test print the command for root and stop"
done

# --- Elsewhere: one line of what was found and what is needed ----------------------

# name | os-release (lines separated by '|', 'none' for no file) | what the line names
unsupported=(
    "missing|none|no $work/os/missing"
    "empty||no ID= line"
    "garbled|this is not an os-release file|no ID= line"
    "ubuntu|ID=ubuntu|ID_LIKE=debian|VERSION_ID=\"24.04\"|PRETTY_NAME=\"Ubuntu 24.04 LTS\"|Ubuntu 24.04 LTS"
    "fedora|ID=fedora|VERSION_ID=41|fedora 41"
    "bullseye|ID=debian|VERSION_ID=\"11\"|VERSION_CODENAME=bullseye|PRETTY_NAME=\"Debian GNU/Linux 11 (bullseye)\"|Debian GNU/Linux 11 (bullseye)"
    "no-version|ID=debian|VERSION_ID=x|VERSION_ID='x'"
    "debian-bare|ID=debian|VERSION_ID=''"
)
for case in "${unsupported[@]}"; do
    IFS='|' read -r -a fields <<<"$case"
    name=${fields[0]}
    n=${#fields[@]}
    found=${fields[n - 1]}
    if [ "${fields[1]}" = none ]; then
        os=$work/os/missing
    else
        os=$(os_file "$name" "$(IFS='|'; echo "${fields[*]:1:n-2}")")
    fi
    run_dev package "$os"
    [ "$status" -ne 0 ] || fail "$name: scripts/dev.sh package went on"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] && [ ! -s "$work/stdout" ] \
        || fail "$name: scripts/dev.sh package says more than one line: $(cat "$work/stdout" "$work/stderr")"
    said=$(cat "$work/stderr")
    grep -qF -- "$found" <<<"$said" || fail "$name: the line does not say what it found ($found): $said"
    grep -qF 'needs Debian 12 (bookworm) or newer' <<<"$said" || fail "$name: the line does not say what it needs: $said"
    echo "$name: $said"
done

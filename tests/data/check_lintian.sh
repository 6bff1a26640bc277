#!/usr/bin/env bash
# Builds the Debian package and runs lintian on it: any error or warning
# fails the check.  Tags that have to stay are overridden inside the package,
# with the reason beside them, never filtered out here.
#
#   check_lintian.sh <build dir>
# Fails, rather than skipping, when lintian is not installed.
set -euo pipefail

build=$1

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
need_tools lintian dpkg-shlibdeps

make_package "$build"
# Informational tags are shown too, so that the log tells the whole story.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" \
    || fail "lintian finds errors or warnings in $(basename "$deb")"
echo "lintian: no errors or warnings in $(basename "$deb")"

#!/usr/bin/env bash
# lintian on the release's .changes (the source package, both binary
# packages and the .buildinfo), with pedantic and informational tags shown:
# any tag that is not overridden fails the check.  Tags that have to stay
# are overridden in debian/ (debian/source/lintian-overrides for the source
# package, debian/kymora.lintian-overrides for the binary one), each with
# its reason beside it, never filtered out here.
#
#   check_lintian.sh <release dir>
# Fails, rather than skipping, when lintian is not installed.
set -euo pipefail

dir=$1

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
need_tools lintian
release_artefacts "$dir"

lintian --version
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning,info,pedantic "$changes" \
    || fail "lintian finds tags in $(basename "$changes") that are neither fixed nor overridden"
echo "lintian --pedantic -I: no tag in $(basename "$changes") but overridden ones"

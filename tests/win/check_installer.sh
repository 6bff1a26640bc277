#!/usr/bin/env bash
# Installs the Windows installer silently under Wine, starts the game from
# where it was installed (the smoke test plays it), checks the shortcut and
# the Apps & features entry, uninstalls it, and checks that nothing is left
# behind: no file, folder or registry key that was not there before.
#
#   check_installer.sh <installer.exe> <win_smoke_test.exe>
#
# Runs in the prefix and X server of tests/win/wine_env.sh.
set -euo pipefail
installer=$1
smoke=$2
: "${WINEPREFIX:?run under tests/win/wine_env.sh}"
fail() { echo "installer check: $*" >&2; exit 1; }

drive=$WINEPREFIX/drive_c
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kymora'
# Everything on the C: drive but what Wine itself changes as it runs.
listing() {
    (cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune \
        -o -path './users/*/AppData/Local/Temp' -prune -o -print | sort)
}
before=$(listing)

wine "$installer" /S
dir=$(find "$drive" -maxdepth 2 -type d -name Kymora -path '*Program Files*' | head -1)
[ -n "$dir" ] || fail "no Kymora folder under Program Files"
for f in Kymora.exe kymora-help.html LICENSE.txt Uninstall.exe; do
    [ -f "$dir/$f" ] || fail "$f was not installed in $dir"
done
find "$drive" -path '*Start Menu/Programs/Kymora/Kymora.lnk' | grep -q . || fail "no Start-menu shortcut"
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q Kymora || fail "no entry in Apps & features"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "the entry names no uninstaller"
echo "installed in ${dir#"$drive"/}, with its shortcut and its Apps & features entry"

windows_dir=C:${dir#"$drive"}
wine "$smoke" "${windows_dir//\//\\}\\Kymora.exe"

# The uninstaller copies itself away and returns at once; its copy removes
# the folder.
wine "${windows_dir//\//\\}\\Uninstall.exe" /S
for _ in $(seq 1 600); do
    [ -e "$dir" ] || break
    sleep 0.1
done
[ ! -e "$dir" ] || fail "the uninstaller left $dir"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the Apps & features entry"; fi
after=$(listing)
if [ "$before" != "$after" ]; then
    diff <(echo "$before") <(echo "$after") >&2 || true
    fail "the install and uninstall left files behind"
fi
echo "uninstalled, leaving nothing behind"

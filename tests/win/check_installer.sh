#!/usr/bin/env bash
# Reads the setup program's version record, installs it silently under Wine,
# as the user and for the user alone, starts the game from where it was installed (the smoke test
# plays it), checks the program (64-bit on 64-bit Windows), the shortcut and
# the Apps & features entry (its size and its URLs); installs it again over
# a running game, which is closed first; uninstalls it while the game runs,
# which is closed first too; and checks that nothing is left behind: no
# file, folder or registry key that was not there before.
#
#   check_installer.sh <installer.exe> <win_smoke_test.exe>
#
# Runs in the prefix and X server of tests/win/wine_env.sh.
set -euo pipefail
installer=$1
smoke=$2
: "${WINEPREFIX:?run under tests/win/wine_env.sh}"
fail() { echo "installer check: $*" >&2; exit 1; }
# Every Windows program starts through wine_run.sh, which starts again one
# that Wine failed to start.
wine() { "$(dirname "${BASH_SOURCE[0]}")/wine_run.sh" "$@"; }

drive=$WINEPREFIX/drive_c
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kymora'
# Everything on the C: drive but what Wine itself changes as it runs.
listing() {
    (cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune \
        -o -path './users/*/AppData/Local/Temp' -prune -o -print | sort)
}
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
# Waits until `$1` (a shell condition) holds, for up to a minute.
wait_for() {
    for _ in $(seq 1 600); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    return 1
}
# The game's processes of this prefix, started from the installed folder.
running() { pgrep -f 'Programs.Kymora.Kymora\.exe' >/dev/null; }
before=$(listing)

# The setup program's own version record, read as UTF-16 strings.
record=$(strings -el "$installer")
for value in 'Kymora Setup' "$(grep -m1 '^Copyright ' "$(dirname "${BASH_SOURCE[0]}")/../../LICENSE")"; do
    grep -qxF -- "$value" <<<"$record" || fail "the setup program's version record lacks '$value'"
done

wine "$installer" /S
dir=$(find "$drive/users" -maxdepth 5 -type d -path '*AppData/Local/Programs/Kymora' | head -1)
[ -n "$dir" ] || fail "no Kymora folder in the user's AppData\\Local\\Programs"
for f in Kymora.exe kymora-help.html LICENSE.txt Uninstall.exe; do
    [ -f "$dir/$f" ] || fail "$f was not installed in $dir"
done
file "$dir/Kymora.exe" | grep -q 'x86-64' || fail "the program installed on 64-bit Windows is not the 64-bit one"
find "$drive/users" -path '*Start Menu/Programs/Kymora.lnk' | grep -q . || fail "no Start-menu shortcut"
[ "$(value DisplayName)" = Kymora ] || fail "no entry in Apps & features"
value UninstallString | grep -q 'Uninstall.exe' || fail "the entry names no uninstaller"
kb=$(du -k --apparent-size -c "$dir"/* | tail -1 | cut -f1)
size=$(( $(value EstimatedSize) ))
[ "$size" -ge $((kb - 4)) ] && [ "$size" -le $((kb + 4)) ] || fail "EstimatedSize is $size KB for $kb KB of files"
for url in URLInfoAbout HelpLink; do
    value "$url" | grep -Eq '^https?://' || fail "the entry's $url is not a URL: $(value "$url")"
done
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kymora' >/dev/null 2>&1; then
    fail "installed for every user"
fi
echo "installed in ${dir#"$drive"/} for the user, the 64-bit program, with its shortcut and its entry ($size KB)"

windows_dir=C:${dir#"$drive"}
windows_dir=${windows_dir//\//\\}
wine "$smoke" "$windows_dir\\Kymora.exe"

# Installed again, and then uninstalled, while the game runs: it is closed
# first, and nothing is left.
for step in install uninstall; do
    wine "$windows_dir\\Kymora.exe" </dev/null >/dev/null 2>&1 &
    wait_for running || fail "the installed game did not start"
    sleep 1
    if [ "$step" = install ]; then
        wine "$installer" /S
        wait_for '! running' || fail "installing again left the running game running"
        [ -f "$dir/Kymora.exe" ] || fail "installing again over the running game left no program"
    else
        # The uninstaller copies itself away and returns at once; its copy
        # closes the game and removes the folder.
        wine "$windows_dir\\Uninstall.exe" /S
        wait_for '[ ! -e "$dir" ]' || fail "the uninstaller left $dir"
        running && fail "the uninstaller left the game running"
    fi
done
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the Apps & features entry"; fi
after=$(listing)
if [ "$before" != "$after" ]; then
    diff <(echo "$before") <(echo "$after") >&2 || true
    fail "the install and uninstall left files behind"
fi
echo "closed the running game to install again and to uninstall, leaving nothing behind"

#!/usr/bin/env bash
# Reads the built Kymora.exe's PE headers: it imports only Windows' own
# DLLs (static: no C++ runtime or thread DLL of mingw-w64's beside it), and
# it is hardened with ASLR (high entropy on 64-bit), DEP and Windows' GUI
# subsystem; and the window's code calls the stack protector (the program
# itself is stripped of the names that would show it).  Debian's
# hardening-check reads ELF files only.
#
#   check_program_file.sh <objdump> <Kymora.exe> <32|64> <nm> <libkymora_win.a>
set -euo pipefail
objdump=$1
exe=$2
bits=$3
nm=$4
library=$5
headers=$("$objdump" -p "$exe")
fail() { echo "$exe: $*" >&2; exit 1; }

system_dlls='^(kernel32|user32|gdi32|comctl32|ole32|advapi32|msvcrt|shell32|oleaut32|oleacc|version|psapi)\.dll$'
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
[ -n "$dlls" ] || fail "imports no DLL at all"
while read -r dll; do
    grep -Eqi "$system_dlls" <<<"$dll" || fail "imports $dll, which is not one of Windows' own"
done <<<"$dlls"

flags=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$headers")
for flag in DYNAMIC_BASE NX_COMPAT; do
    grep -q "$flag" <<<"$flags" || fail "lacks $flag"
done
if [ "$bits" = 64 ]; then grep -q HIGH_ENTROPY_VA <<<"$flags" || fail "lacks HIGH_ENTROPY_VA"; fi
# ASLR needs the relocations to be there.
relocations=$(awk '/^Entry 5 .*Base Relocation Directory/ { print $4 }' <<<"$headers")
[ -n "$relocations" ] && [ "$((16#$relocations))" -gt 0 ] || fail "has no base relocations"
grep -Eq '^Subsystem\s+0+2\b' <<<"$headers" || fail "is not a Windows GUI program"
undefined=$("$nm" -u "$library")
grep -q '_stack_chk_fail$' <<<"$undefined" || fail "the window's code in $library never calls the stack protector"
echo "$(basename "$exe") ($bits-bit) imports only Windows' DLLs: $(tr '\n' ' ' <<<"$dlls")"
echo "and has the stack protector and $(grep -o 'HIGH_ENTROPY_VA\|DYNAMIC_BASE\|NX_COMPAT' <<<"$flags" | tr '\n' ' ')"

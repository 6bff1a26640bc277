#!/usr/bin/env bash
# Compiles the program's Windows resources with the cross resource compiler,
# reads them back and checks the version record and the two icon images.
#
#   check_windows_resource.sh <windres> <folder with kymora.rc and kymora.ico>
# Exits 77 (skipped) when the resource compiler or a C preprocessor is
# missing.
set -euo pipefail

windres=$1
dir=$2

source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"
require_tools "$windres" cpp

"$windres" --preprocessor=cpp --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED \
    -I "$dir" -i "$dir/kymora.rc" -O res -o "$work/kymora.res"
"$windres" -i "$work/kymora.res" -O rc >"$work/readback.rc"

expect() {
    grep -qF -- "$1" "$work/readback.rc" || { cat "$work/readback.rc"; fail "missing: $1"; }
}
expect 'FILEVERSION 1, 1, 0, 0'
expect 'PRODUCTVERSION 1, 1, 0, 0'
expect 'VALUE "FileVersion", "1.01"'
expect 'VALUE "ProductVersion", "1.01"'
expect 'VALUE "ProductName", "Kymora"'
expect 'VALUE "InternalName", "Kymora"'
expect 'VALUE "OriginalFilename", "Diduru.vad"'
expect 'VALUE "CompanyName", '
expect 'VALUE "FileDescription", "Kymora"'
expect "VALUE \"LegalCopyright\", \"$(grep -m1 '^Copyright ' "$(dirname "${BASH_SOURCE[0]}")/../../LICENSE")\""
# One icon of ten images: 32 x 32 and 16 x 16 in 16 colours, 4 bits per
# pixel, then 16 to 256 px in 32-bit colour.
expect 'Has 10 elements'
expect '"\040\040\020\000", 1, 4,'
expect '"\020\020\020\000", 1, 4,'
for size in 16 20 24 32 40 48 64; do
    expect "\"$(printf '\\%03o\\%03o' "$size" "$size")\\000\\000\", 1, 32,"
done
expect '"\000\000\000\000", 1, 32,'
echo "Windows resources compile and hold the version record and the icon"

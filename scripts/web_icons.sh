#!/usr/bin/env bash
# Makes the site's PNG icons in web/site/ from the game's icon,
# data/icons/kymora.svg, with Debian's librsvg2-bin (rsvg-convert),
# imagemagick and optipng; the PNGs are kept in the tree, so the site's
# build needs none of these.  Run it after a change to the icon.
#
#   icon-192.png, icon-512.png   the icon on a transparent ground
#   icon-maskable-512.png        the icon inside the middle 60 % of a green
#                                square, so that it stays whole under the
#                                round, squircle or square mask a phone's
#                                launcher cuts (its safe zone is the middle
#                                circle of 80 % of the width)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
svg="$root/data/icons/kymora.svg"
out="$root/web/site"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/icon.png"
    convert "$work/icon.png" -strip -colors 64 "PNG8:$out/icon-$size.png"
done
# The monitor is 32 by 26 of the icon's 32 by 32: 300 px wide, its corners
# lie 194 px from the middle, inside the 205 px of the safe zone.
rsvg-convert -w 300 -h 300 "$svg" -o "$work/icon.png"
convert -size 512x512 xc:'#008000' "$work/icon.png" -gravity center -composite -strip -colors 64 \
    "PNG8:$out/icon-maskable-512.png"
optipng -quiet -o7 "$out"/icon-192.png "$out"/icon-512.png "$out"/icon-maskable-512.png

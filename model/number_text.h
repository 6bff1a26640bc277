#pragma once

#include <string>
#include <string_view>

namespace kymora {

// The one way numbers become text in the game.  A space stands where a
// minus sign would (the boxes are right-aligned, so it shows as a gap), at
// most 7 significant digits, no zero before the point: 0.5 gives " .5",
// 15 gives " 15", -2 gives "-2".  Never depends on the locale.
//
// Whatever this writes reads back through ParseNumber as a value of the
// same kind: magnitudes of 10^7 and more, and subnormal ones, are written in
// exponent form with as many digits as the float needs, and infinities as
// " 1E+39" / "-1E+39", which read back as infinities once rounded to single
// precision.  So writing what was read back writes the same text again.
std::string FormatNumber(float v);

// The one way text becomes a number.  Spaces, tabs and line feeds are
// dropped wherever they stand; then the longest prefix that forms a decimal
// number is read ("3.5abc" reads 3.5, "1,5" reads 1, "1e2" reads 100), or
// "&H" hex / "&O" octal digits.  Text with no number at its start reads 0.
// Never depends on the locale; linear in the length of the text.
//
// Beyond the ranges the game needs:
//  - a decimal number beyond the double range reads as an infinity of its
//    sign, one too small for a double reads as zero;
//  - a radix number that fits in 16 bits is a signed 16-bit number ("&HFFFF"
//    reads -1); one that fits in 32 bits is a signed 32-bit number
//    ("&HFFFFFFFF" reads -1); a wider one is out of range and reads 0.
double ParseNumber(std::string_view text);

// What a box that the game writes `v` into reads back as, rounded to single
// precision: `v` as its seven digits show it.  A stepped setting becomes
// this, so that the setting is always what its box says (1234566.25 is
// written " 1234566" and becomes 1234566).
float AsShown(float v);

}  // namespace kymora

#pragma once

#include <string>

// The three conversions number text is built on, each correctly rounded.
// FormatNumber and ParseNumber (number_text.h) are the game's; these are
// apart so that a test can hold them against another implementation.
namespace kymora::number_conversion {

// The shortest scientific text that reads back as `magnitude` (finite,
// positive), and of several such the nearest: "1.25e+07".
std::string EveryDigit(float magnitude);
// `magnitude` as printf's "%.7g" writes it.
std::string SevenDigits(float magnitude);

enum class ReadResult { Ok, OutOfRange };
// Reads a plain decimal number ("12.5e-3": digits, at most one point, an
// exponent without "+") into `value`, correctly rounded; a number beyond
// the double range, or too small for it, is out of range.
ReadResult ReadDecimal(const std::string& number, double& value);

}  // namespace kymora::number_conversion

#include "model/number_text.h"

#include "model/number_conversion.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Numbers are converted with the C library's snprintf, strtof and strtod,
// which round correctly on every build (glibc, the web build's C library,
// mingw-w64's own stdio); the C++ library's to_chars and from_chars for
// floating point are missing from the web build's.
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace kymora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int RadixDigit(char c, int radix)
{
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < radix ? value : -1;
}

// "&H" / "&O" numbers, `digits` being what follows the prefix.
double ParseRadix(std::string_view digits, int radix)
{
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = RadixDigit(c, radix);
        if (d < 0) break;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        if (value > 0xFFFF'FFFFu) return 0.0;  // wider than 32 bits
    }
    if (value <= 0xFFFFu) {
        return value >= 0x8000u ? static_cast<double>(value) - 65536.0 : static_cast<double>(value);
    }
    return value >= 0x8000'0000u ? static_cast<double>(value) - 4294967296.0
                                 : static_cast<double>(value);
}

// The decimal exponent of the leading digit, used only to tell an overflow
// from an underflow when the number lies beyond the double range.
long long LeadingExponent(std::string_view intDigits, std::string_view fracDigits, long long exponent)
{
    const auto firstInt = intDigits.find_first_not_of('0');
    if (firstInt != std::string_view::npos) {
        return static_cast<long long>(intDigits.size() - firstInt) - 1 + exponent;
    }
    const auto firstFrac = fracDigits.find_first_not_of('0');
    if (firstFrac == std::string_view::npos) return std::numeric_limits<long long>::min();  // zero
    return -static_cast<long long>(firstFrac) - 1 + exponent;
}


// The C library writes and reads the locale's decimal point: "." in the
// "C" locale, the only one the web build has, but "," under a German one
// that a desktop toolkit may have set.  The two below keep the conversions
// right under any locale.
std::string LocalePoint()
{
    const char* point = std::localeconv()->decimal_point;
    return point != nullptr && point[0] != '\0' ? std::string(point) : std::string(".");
}

// What snprintf wrote into `buffer`, with the locale's point made ".".
std::string Written(const char* buffer, int length, std::size_t size)
{
    if (length < 0 || static_cast<std::size_t>(length) >= size) return {};
    std::string text(buffer, static_cast<std::size_t>(length));
    const std::string point = LocalePoint();
    const auto at = point == "." ? std::string::npos : text.find(point);
    if (at == std::string::npos) return text;
    return text.substr(0, at) + "." + text.substr(at + point.size());
}

// `text` with its "." made the locale's point, for strtof and strtod.
std::string ForReading(std::string text)
{
    const std::string point = LocalePoint();
    const auto at = point == "." ? std::string::npos : text.find('.');
    if (at == std::string::npos) return text;
    return text.substr(0, at) + point + text.substr(at + 1);
}

// `magnitude` correctly rounded to `digits` significant digits, as
// "1.25e+07".
std::string Scientific(float magnitude, int digits)
{
    char buffer[48];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(magnitude));
    return Written(buffer, length, sizeof buffer);
}

// The decimal `mantissa` × 10^`exponent` in the same form, trailing zeros
// of the mantissa dropped.
std::string Scientific(std::uint64_t mantissa, int exponent)
{
    std::string digits = std::to_string(mantissa);
    exponent += static_cast<int>(digits.size()) - 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string text(1, digits[0]);
    if (digits.size() > 1) text.append(".").append(digits, 1);
    text.append(exponent < 0 ? "e-" : "e+");
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text.push_back('0');
    return text.append(std::to_string(magnitude));
}

float ReadFloat(const std::string& scientific) { return std::strtof(ForReading(scientific).c_str(), nullptr); }

}  // namespace

namespace number_conversion {

// For each length, the correctly rounded text is the nearest decimal of that
// length; the first length at which it reads back is the shortest.  When it
// does not read back, the one decimal of that length on the other side of
// the value still may: the float's neighbours need not lie equally far off
// on both sides (below a power of two the lower one is half as far).  Any
// other decimal of that length lies further off than these two.
std::string EveryDigit(float magnitude)
{
    std::uint64_t lowest = 1;  // the smallest mantissa of `digits` digits
    for (int digits = 1; digits <= std::numeric_limits<float>::max_digits10; ++digits, lowest *= 10) {
        const std::string rounded = Scientific(magnitude, digits);
        const auto e = rounded.find('e');
        if (e == std::string::npos) return {};
        // The digits as a whole number and the exponent of the last one.
        std::uint64_t mantissa = 0;
        for (std::size_t at = 0; at < e; ++at) {
            if (IsDigit(rounded[at])) mantissa = mantissa * 10 + static_cast<std::uint64_t>(rounded[at] - '0');
        }
        const int exponent = std::atoi(rounded.c_str() + e + 1) - (digits - 1);
        const float back = ReadFloat(rounded);
        if (back == magnitude) return Scientific(mantissa, exponent);
        // Below 1.00 × 10^k the next decimal of this length is 9.99 × 10^(k-1).
        const bool belowPower = back > magnitude && mantissa == lowest;
        const std::uint64_t other = back < magnitude ? mantissa + 1 : belowPower ? lowest * 10 - 1 : mantissa - 1;
        std::string text = Scientific(other, belowPower ? exponent - 1 : exponent);
        if (ReadFloat(text) == magnitude) return text;
    }
    return {};  // nine digits always read back
}

std::string SevenDigits(float magnitude)
{
    char buffer[48];
    const int length = std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(magnitude));
    return Written(buffer, length, sizeof buffer);
}

// strtod rounds correctly, and gives an infinity or zero where the number
// is out of the double range.
ReadResult ReadDecimal(const std::string& number, double& value)
{
    const double read = std::strtod(ForReading(number).c_str(), nullptr);
    const bool zeroDigits = number.find_first_of("123456789") >= number.find('e');
    if (std::isinf(read) || (read == 0.0 && !zeroDigits)) return ReadResult::OutOfRange;
    value = read;
    return ReadResult::Ok;
}


}  // namespace number_conversion

using number_conversion::EveryDigit;
using number_conversion::ReadDecimal;
using number_conversion::ReadResult;
using number_conversion::SevenDigits;

std::string FormatNumber(float v)
{
    // NaN is no value a setting can hold; write what text without a number
    // reads as.
    if (std::isnan(v)) return " 0";

    std::string text = v < 0.0f ? "-" : " ";
    const float magnitude = std::fabs(v);
    if (std::isinf(magnitude)) return text + "1E+39";

    // From 10^7 on seven digits cannot tell floats apart.  Among the
    // subnormals (below about 1.2E-38) a seven-digit text can read back as a
    // neighbouring float whose own text differs ("1E-38" reads back as
    // 9.999999E-39).  Both get every digit the float needs, which reads back
    // exactly.
    const bool everyDigit = magnitude >= 1e7f || (magnitude > 0.0f && magnitude < std::numeric_limits<float>::min());
    const std::string written = everyDigit ? EveryDigit(magnitude) : SevenDigits(magnitude);
    std::string_view digits(written);
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.remove_prefix(1);
    for (char c : digits) text.push_back(c == 'e' ? 'E' : c);
    return text;
}

double ParseNumber(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    }
    const std::string_view all(s);

    if (all.size() >= 2 && all[0] == '&') {
        if (all[1] == 'H') return ParseRadix(all.substr(2), 16);
        if (all[1] == 'O') return ParseRadix(all.substr(2), 8);
        return 0.0;
    }

    std::size_t pos = 0;
    const auto scanDigits = [&] {
        const std::size_t start = pos;
        while (pos < all.size() && IsDigit(all[pos])) ++pos;
        return all.substr(start, pos - start);
    };

    bool negative = false;
    if (pos < all.size() && (all[pos] == '+' || all[pos] == '-')) negative = all[pos++] == '-';
    const std::string_view intDigits = scanDigits();
    std::string_view fracDigits;
    if (pos < all.size() && all[pos] == '.') {
        ++pos;
        fracDigits = scanDigits();
    }
    if (intDigits.empty() && fracDigits.empty()) return 0.0;  // a lone sign or point

    // An exponent counts only when at least one digit follows "E" and its sign.
    std::string_view exponentText;
    if (pos < all.size() && (all[pos] == 'E' || all[pos] == 'e')) {
        std::size_t p = pos + 1;
        if (p < all.size() && (all[p] == '+' || all[p] == '-')) ++p;
        if (p < all.size() && IsDigit(all[p])) {
            const std::size_t start = pos + 1;
            pos = p;
            scanDigits();
            exponentText = all.substr(start, pos - start);
        }
    }

    // The number as ReadDecimal takes it: no "+", a digit before the point.
    std::string number;
    number.reserve(intDigits.size() + fracDigits.size() + exponentText.size() + 4);
    number.append(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) number.append(".").append(fracDigits);
    if (!exponentText.empty()) {
        number.append("e");
        number.append(exponentText[0] == '+' ? exponentText.substr(1) : exponentText);
    }

    double value = 0.0;
    const ReadResult read = ReadDecimal(number, value);
    if (read == ReadResult::OutOfRange) {
        // Saturating read of the exponent: enough to tell which side we fell off.
        long long exponent = 0;
        const bool exponentNegative = !exponentText.empty() && exponentText[0] == '-';
        for (char c : exponentText) {
            if (IsDigit(c) && exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        }
        if (exponentNegative) exponent = -exponent;
        value = LeadingExponent(intDigits, fracDigits, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

float AsShown(float v) { return static_cast<float>(ParseNumber(FormatNumber(v))); }

}  // namespace kymora

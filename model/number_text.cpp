#include "model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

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

}  // namespace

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
    char buffer[48];
    const auto [end, error] =
        everyDigit ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific)
                   : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::general, 7);
    std::string_view digits(buffer, error == std::errc{} ? static_cast<std::size_t>(end - buffer) : 0);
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

    // from_chars takes no "+" and wants a digit before the point.
    std::string number;
    number.reserve(intDigits.size() + fracDigits.size() + exponentText.size() + 4);
    number.append(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) number.append(".").append(fracDigits);
    if (!exponentText.empty()) {
        number.append("e");
        number.append(exponentText[0] == '+' ? exponentText.substr(1) : exponentText);
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Saturating read of the exponent: enough to tell which side we fell off.
        long long exponent = 0;
        const bool exponentNegative = !exponentText.empty() && exponentText[0] == '-';
        for (char c : exponentText) {
            if (IsDigit(c) && exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        }
        if (exponentNegative) exponent = -exponent;
        value = LeadingExponent(intDigits, fracDigits, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc{}) {
        value = 0.0;
    }
    return negative ? -value : value;
}

}  // namespace kymora

// The conversions number text is built on, held against the C++ library's
// to_chars and from_chars where the library has them for floating point
// (the desktop's and Windows' do, the web build's does not): a large seeded
// list of floats and decimal texts, with the edges of both conversions.
// Where this runs, the game's C-library conversions are exact; the suites of
// number text then hold for every build alike.

#include "model/number_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The web build's C++ library is the one without them.
#ifndef __EMSCRIPTEN__
#include <charconv>
#include <system_error>
#define KYMORA_HAVE_TO_CHARS 1
#endif

namespace kymora::number_conversion {
namespace {

#ifdef KYMORA_HAVE_TO_CHARS

constexpr float kInf = std::numeric_limits<float>::infinity();

std::string Written(const char* buffer, std::to_chars_result result)
{
    return result.ec == std::errc{} ? std::string(buffer, static_cast<std::size_t>(result.ptr - buffer)) : std::string();
}

// The floats: every tenth the arrows step to, the edges, powers of two and
// ten with their neighbours, and seeded random bit patterns and values.
std::vector<float> Floats(std::mt19937_64& random)
{
    std::vector<float> floats;
    for (int k = -150; k <= 150; ++k) {
        floats.push_back(static_cast<float>(k / 10.0));
        floats.push_back(static_cast<float>(k) / 10.0f);
    }
    const float edges[] = {
        FLT_MAX, FLT_MIN, FLT_TRUE_MIN, std::nextafter(FLT_MIN, 0.0f), 1e7f, std::nextafter(1e7f, 0.0f),
        std::nextafter(1e7f, kInf), 9999999.0f, 9999999.5f, 1234566.25f, 1234566.75f, 1234567.4f, 1234567.5f,
        12345678.0f, 1e30f, 1e38f, 3.4028235e38f, 9.90e27f, 2.5e15f, 1.1754942e-38f, 1e-38f, 9.999999e-39f,
        1e-5f, 1e-45f, 0.5f, 0.1f, 0.3f, 14.9f, 15.1f, 3.14f, 7.3f, 65535.0f,
        // On or near a tie at the seventh digit (123456.75 is one).
        0.12345675f, 1.2345675f, 12.345675f, 123.45675f, 1234.5675f, 12345.675f, 123456.75f,
    };
    floats.insert(floats.end(), std::begin(edges), std::end(edges));
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        floats.insert(floats.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, kInf)});
    }
    for (int e = -45; e <= 38; ++e) {
        float below = static_cast<float>(std::pow(10.0, e));
        float above = below;
        for (int step = 0; step < 3; ++step) {
            floats.insert(floats.end(), {below, above});
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, kInf);
        }
    }
    for (int k = 0; k < 100000; ++k) floats.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    for (int k = 0; k < 20000; ++k) {
        floats.push_back(static_cast<float>(static_cast<double>(random() % (1u << 24)) / (1u << 24) * 16.0));
        floats.push_back(std::ldexp(static_cast<float>(random() % (1u << 24)), -static_cast<int>(random() % 30)));
    }
    // Only finite, positive magnitudes are converted.
    std::erase_if(floats, [](float v) { return !std::isfinite(v) || v <= 0.0f; });
    return floats;
}

TEST(NumberConversion, WritesFloatsAsTheStandardLibraryDoes)
{
    std::mt19937_64 random(20260101);
    for (const float v : Floats(random)) {
        char buffer[48];
        const std::string every =
            Written(buffer, std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific));
        const std::string seven =
            Written(buffer, std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 7));
        ASSERT_EQ(EveryDigit(v), every) << std::hexfloat << v;
        ASSERT_EQ(SevenDigits(v), seven) << std::hexfloat << v;
    }
}

std::string Digits(std::mt19937_64& random, std::size_t count)
{
    std::string digits;
    for (std::size_t k = 0; k < count; ++k) digits.push_back(static_cast<char>('0' + random() % 10));
    return digits;
}

TEST(NumberConversion, ReadsDecimalsAsTheStandardLibraryDoes)
{
    std::vector<std::string> texts = {
        "0", "12", "1e2", "25e-1", "2.5e1", "5.", ".5", "0.00", "0e99999", "1e30", "1e38", "1e39", "1e308",
        "1e309", "1e400", "1e-400", "9e999999999999", "3.4028235e38", "3.40282357e38", "1234566.25", "9999999.5",
        "123456789012345678901234567890", "1.7976931348623157e308", "1.7976931348623158e308",
        "1.7976931348623159e308", "2.2250738585072014e-308", "2.2250738585072011e-308",
        "4.9406564584124654e-324", "4.9e-324", "3e-324", "2.5e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "2e-324", "1e-310", "9007199254740993", "9007199254740992.5",
        "9007199254740993.0000000000000000000001", "1.00000005960464477539062499", "1.000000059604644775390625",
        "1.00000005960464477539062501",
    };
    std::mt19937_64 random(20260102);
    // Any length of digits, a point anywhere, an exponent near either end of
    // the double range.
    for (int k = 0; k < 40000; ++k) {
        std::string digits = Digits(random, static_cast<std::size_t>(1 + random() % (random() % 5 != 0 ? 20 : 800)));
        if (random() % 10 < 7) digits.insert(static_cast<std::size_t>(random() % (digits.size() + 1)), 1, '.');
        if (digits == ".") digits = "0";
        if (random() % 10 < 7) {
            digits += random() % 2 ? "e-" : "e";
            digits += std::to_string(random() % (random() % 2 ? 40 : 420));
        }
        texts.push_back(digits);
    }
    // Halfway between two neighbouring doubles, written exactly or nearly so:
    // where rounding goes wrong first.
    for (int k = 0; k < 20000; ++k) {
        const double low = std::bit_cast<double>(random() % 0x7ff0'0000'0000'0000u);
        const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
        const long double middle = (static_cast<long double>(low) + static_cast<long double>(high)) / 2;
        char text[128];
        std::snprintf(text, sizeof text, "%.*Le", static_cast<int>(17 + random() % 60), middle);
        texts.emplace_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        double read = -1.0;
        const ReadResult got = ReadDecimal(text, read);
        if (result.ec == std::errc::result_out_of_range) {
            EXPECT_EQ(got, ReadResult::OutOfRange) << text;
        } else {
            ASSERT_EQ(got, ReadResult::Ok) << text;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected)) << text;
        }
    }
}

#else

TEST(NumberConversion, WritesFloatsAsTheStandardLibraryDoes)
{
    GTEST_SKIP() << "this C++ library has no to_chars for floating point to hold the conversions against";
}

#endif

}  // namespace
}  // namespace kymora::number_conversion

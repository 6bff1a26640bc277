/*
 * Checks FormatNumber and ParseNumber against fixed tables, then against each other. The tables
 * pin each direction on its own; the round-trip tests feed FormatNumber's text back into
 * ParseNumber and narrow the resulting double to float before comparing. The locale test changes a
 * process-wide setting and restores it at its end, so the tests do not depend on their order.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace kymora {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FormatNumber, WritesTheBoxTexts)
{
    // A value that is not negative gets a space where the minus sign would stand, and the zero
    // before a decimal point is dropped: 0.5 gives " .5" and -0.5 gives "-.5". Negative zero and
    // NaN both come out as " 0".
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, " 0"},           {-0.0f, " 0"},        {3.0f, " 3"},          {15.0f, " 15"},
        {14.9f, " 14.9"},       {0.5f, " .5"},        {0.1f, " .1"},         {7.3f, " 7.3"},
        {-2.0f, "-2"},          {-0.5f, "-.5"},       {3.14f, " 3.14"},      {-1.9f, "-1.9"},
        {1234566.25f, " 1234566"}, {9999999.0f, " 9999999"}, {0.00001f, " 1E-05"},
        // From 10^7 on, exponent form with every digit the float needs.
        {12345678.0f, " 1.2345678E+07"}, {1e30f, " 1E+30"}, {-3e38f, "-3E+38"},
        {std::numeric_limits<float>::infinity(), " 1E+39"},
        {-std::numeric_limits<float>::infinity(), "-1E+39"},
        {std::nanf(""), " 0"},
        // Subnormals too: seven digits, " 1E-38", would read back as a float
        // written " 9.999999E-39".
        {1.00000008e-38f, " 1.0000001E-38"}, {-std::numeric_limits<float>::denorm_min(), "-1E-45"},
        {1.1754942e-38f, " 1.1754942E-38"},  {std::numeric_limits<float>::min(), " 1.175494E-38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value), c.text) << "value " << c.value;
    }
}

TEST(ParseNumber, ReadsTheLongestNumberAtTheStart)
{
    // Blanks, tabs and newlines are skipped even between digits, so "1 2" is 12. An exponent
    // without digits is ignored, so "1e+" is 1. Hex values that fit 16 bits are read as signed
    // 16-bit numbers: &HFFFF is 65535 - 65536 = -1. Larger ones are read as signed 32-bit numbers,
    // and anything wider gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},          {"abc", 0.0},        {"  7 ", 7.0},      {"-.25", -0.25},
        {" .5", 0.5},       {".5", 0.5},         {"1 2", 12.0},      {"1\t2\n", 12.0},
        {"3.5abc", 3.5},    {"1,5", 1.0},        {"1e2", 100.0},     {"1E+2", 100.0},
        {"25e-1", 2.5},     {"1e", 1.0},         {"1e+", 1.0},       {"5.", 5.0},
        {"+4", 4.0},        {"-", 0.0},          {".", 0.0},         {"+.", 0.0},
        {"-.e5", 0.0},      {"1.2.3", 1.2},      {"--1", 0.0},       {"0.00", 0.0},
        {"12", 12.0},       {"1", 1.0},          {"\xc2\xbd", 0.0},  {"7\xc2\xbd", 7.0},
        {"&HFFFF", -1.0},   {"&H8000", -32768.0}, {"&H7FFF", 32767.0}, {"&H1f", 31.0},
        {"&O17", 15.0},     {"&O8", 0.0},        {"&H", 0.0},        {"&Hz", 0.0},
        {"&X1", 0.0},       {"&h10", 0.0},       {"&H10000", 65536.0}, {"&HFFFFFFFF", -1.0},
        {"&H80000000", -2147483648.0}, {"&H100000000", 0.0}, {"&H0000FFFF", -1.0},
        {"1e400", kInf},    {"-1e400", -kInf},   {"1e-400", 0.0},    {"0e99999", 0.0},
        {"1e99999999999999999999", kInf}, {"0.0001e-99999999999", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.value) << "text '" << c.text << "'";
    }
    // Negative zero compares equal to zero, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(ParseNumber("-0")));
}

TEST(ParseNumber, HandlesHugeTextsInLinearTime)
{
    const std::string digits(200000, '9');
    EXPECT_EQ(ParseNumber(digits), kInf);
    // A fraction of 200000 nines is nearer to 1 than to the next smaller double, so it must round
    // to exactly 1.
    EXPECT_EQ(ParseNumber("." + digits), 1.0);
    EXPECT_EQ(ParseNumber("1e" + digits), kInf);
    EXPECT_EQ(ParseNumber("1e-" + digits), 0.0);
    EXPECT_EQ(ParseNumber("&H" + std::string(200000, '0') + "1"), 1.0);
    EXPECT_EQ(ParseNumber(std::string(200000, ' ') + "3"), 3.0);
}

TEST(NumberText, EveryTenthSurvivesARoundTrip)
{
    for (int k = -150; k <= 150; ++k) {
        // The division is done in double and narrowed once, which gives the float nearest to the
        // tenth.
        const float tenth = static_cast<float>(k / 10.0);
        const std::string text = FormatNumber(tenth);
        EXPECT_EQ(static_cast<float>(ParseNumber(text)), tenth) << text;
    }
}

TEST(NumberText, LargeValuesComeBackWhole)
{
    // Values of 10^7 and more are written with every digit they need;
    // below that the seven-digit rule loses the fraction (1234566.25).
    const float values[] = {1e7f, 12345677.0f, 3.4028235e38f, 9.90e27f, 2.5e15f,
                            std::numeric_limits<float>::infinity()};
    for (const float v : values) {
        for (const float signed_value : {v, -v}) {
            const std::string text = FormatNumber(signed_value);
            // Infinity is written as 1E+39, a finite double when read back; narrowing it exceeds
            // the float range and yields infinity again.
            EXPECT_EQ(static_cast<float>(ParseNumber(text)), signed_value) << text;
        }
    }
    EXPECT_EQ(static_cast<float>(ParseNumber(FormatNumber(1234566.25f))), 1234566.0f);
}

TEST(NumberText, IgnoresTheUserLocale)
{
    // A German locale uses the comma as its decimal separator; the game
    // must neither write nor read one.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (german == nullptr) german = std::setlocale(LC_ALL, "de_DE");
    if (german == nullptr) GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(FormatNumber(14.9f), " 14.9");
    EXPECT_EQ(ParseNumber("3.5"), 3.5);
    EXPECT_EQ(ParseNumber("3,5"), 3.0);
    // The locale belongs to the whole process, so later tests would inherit the German one.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace kymora

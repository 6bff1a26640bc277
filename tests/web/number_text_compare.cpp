// Number text, the same on every build: this program makes a list of inputs
// and writes what FormatNumber and ParseNumber give for each, so that the
// results of two builds (the desktop's to_chars path, the C-library path,
// the web module) can be compared line by line.
//
//   number_text_compare inputs SEED   the input list, on standard output
//   number_text_compare run           the results for the list read from
//                                     standard input
//   number_text_compare check FILE [LOCALE]
//                                     the same, compared with the results
//                                     in FILE, under LOCALE if given (a
//                                     locale that is not installed is left
//                                     out); prints the differences and
//                                     fails if there is one
//
// An input line is "f" and a float's bits in hexadecimal, or "t" and a
// text's UTF-8 bytes in hexadecimal.  Its result line is the text
// FormatNumber writes, or the bits of the double ParseNumber reads, in
// hexadecimal.  The list holds every tenth from -15 to 15, the values and
// texts the tests type and step, edges of both conversions, and a large
// seeded random sample of floats (random bit patterns among them) and texts.

#include <bit>
#include <cfloat>
#include <clocale>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/number_text.h"

namespace {

using kymora::FormatNumber;
using kymora::ParseNumber;

// ---- the input list ---------------------------------------------------------

class Inputs {
public:
    explicit Inputs(std::uint64_t seed) : random_(seed) {}

    void Float(float v) { floats_.push_back(std::bit_cast<std::uint32_t>(v)); }
    void Bits(std::uint32_t bits) { floats_.push_back(bits); }
    void Text(std::string text) { texts_.push_back(std::move(text)); }

    std::uint64_t Next() { return random_(); }
    // A whole number in [0, n).
    std::uint64_t Below(std::uint64_t n) { return random_() % n; }
    bool Chance(unsigned percent) { return Below(100) < percent; }

    void Write(std::ostream& out) const
    {
        char line[16];
        for (const std::uint32_t bits : floats_) {
            std::snprintf(line, sizeof line, "f %08" PRIx32 "\n", bits);
            out << line;
        }
        static const char hex[] = "0123456789abcdef";
        for (const std::string& text : texts_) {
            std::string encoded = "t ";
            for (const char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                encoded.push_back(hex[byte >> 4]);
                encoded.push_back(hex[byte & 15]);
            }
            out << encoded << '\n';
        }
    }

    const std::vector<std::uint32_t>& Floats() const { return floats_; }

private:
    std::mt19937_64 random_;
    std::vector<std::uint32_t> floats_;
    std::vector<std::string> texts_;
};

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

void AddFloats(Inputs& in)
{
    // Every tenth the arrows step to, as the model stores it, and its negative.
    for (int k = -150; k <= 150; ++k) {
        in.Float(static_cast<float>(k / 10.0));
        in.Float(static_cast<float>(k) / 10.0f);
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {
        0.0f, -0.0f, inf, -inf, FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN,
        std::nextafter(FLT_MIN, 0.0f), 1e7f, std::nextafter(1e7f, 0.0f), std::nextafter(1e7f, inf),
        9999999.0f, 9999999.5f, 1234566.25f, 1234566.75f, 1234567.4f, 1234567.5f, 1234568.5f,
        12345678.0f, 12345677.0f, 1e30f, 1e38f, 3e38f, 3.4028235e38f, 9.90e27f, 2.5e15f,
        1.00000008e-38f, 1.1754942e-38f, 1e-38f, 9.999999e-39f, 0.00001f, 0.0001f, 1e-5f, 1e-45f,
        0.5f, 0.25f, 0.125f, 0.1f, 0.3f, 14.9f, 15.0f, 15.1f, 3.14f, 7.3f, 65535.0f, 32768.0f,
        // On or near a tie at the seventh digit (123456.75 is one).
        0.12345675f, 1.2345675f, 12.345675f, 123.45675f, 1234.5675f, 12345.675f, 123456.75f,
    };
    for (const float v : edges) {
        in.Float(v);
        in.Float(-v);
    }
    for (const std::uint32_t nan : {0x7fc00000u, 0xffc00000u, 0x7f800001u, 0x7fffffffu, 0xffffffffu}) in.Bits(nan);

    // Powers of two and ten with their neighbours: where the shortest text
    // is hardest to find.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        in.Float(p);
        in.Float(std::nextafter(p, 0.0f));
        in.Float(std::nextafter(p, inf));
    }
    for (int e = -45; e <= 38; ++e) {
        const auto p = static_cast<float>(std::pow(10.0, e));
        float below = p;
        float above = p;
        for (int step = 0; step < 3; ++step) {
            in.Float(below);
            in.Float(above);
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, inf);
        }
    }

    // Random bit patterns: every sign, exponent and kind of float alike.
    for (int k = 0; k < 150000; ++k) in.Bits(static_cast<std::uint32_t>(in.Next()));
    // Random values where the game plays, whole tenths or not.
    for (int k = 0; k < 30000; ++k) {
        const auto units = static_cast<double>(in.Below(1u << 24)) / (1u << 24);
        in.Float(static_cast<float>(units * 16.0));
        in.Float(static_cast<float>(static_cast<double>(in.Below(151)) / 10.0));
    }
    // Random values around the switch to every digit (10^7) and with few
    // binary digits, whose decimal expansion ends in a 5 (ties at seven
    // digits).
    for (int k = 0; k < 20000; ++k) {
        in.Float(FromBits(std::bit_cast<std::uint32_t>(1e7f) + static_cast<std::uint32_t>(in.Below(4000)) - 2000u));
        const int shift = static_cast<int>(in.Below(30));
        in.Float(std::ldexp(static_cast<float>(in.Below(1u << 24)), -shift));
    }
}

std::string RandomDigits(Inputs& in, std::size_t count)
{
    std::string digits;
    for (std::size_t k = 0; k < count; ++k) digits.push_back(static_cast<char>('0' + in.Below(10)));
    return digits;
}

void AddTexts(Inputs& in)
{
    // What the boxes show: every float's text, read back.
    const std::vector<std::uint32_t> floats = in.Floats();
    for (const std::uint32_t bits : floats) in.Text(FormatNumber(FromBits(bits)));

    // Texts the tests type, and edges of the decimal and radix readings.
    const char* const typed[] = {
        "", "abc", "  7 ", "-.25", " .5", ".5", "1 2", "1\t2\n", "3.5abc", "1,5", "3,5", "1e2", "1E+2",
        "25e-1", "2.5e1", "1e", "1e+", "1e-", "1E+", "5.", "+4", "-", "+", ".", "..", "+.", "-.", "-.e5",
        "1.2.3", "--1", "+-1", "0.00", "0", "-0", "-0.0", "0e99999", "12", "1", "\xc2\xbd", "7\xc2\xbd",
        "e", "E5", "-inf", "inf", "nan", "infinity", "0x10", "1e-5x", "12 abc", ".99", "-0.41", "0.29",
        "&HFFFF", "&H8000", "&H7FFF", "&H1f", "&hff", "&h10", "&O17", "&O177777", "&O777", "&O8", "&O",
        "&H", "&Hz", "&X1", "&Z1", "&H10000", "&HFFFFFFFF", "&H80000000", "&H100000000", "&H0000FFFF",
        "&H1FFFFFFFF", "& H10", "&H 1 0", " &HFFFF",
        "1e30", "-1e30", "1e38", "1e39", "-1e39", "1e308", "1e309", "1e400", "-1e400", "1e-400",
        "1e99999999999999999999", "9e999999999999", "0.0001e-99999999999", "3.4028235e38",
        "3.4028236e38", "3.40282357e38", "1234567.4", "1234566.25", "1234566.75", "9999999.5",
        "123456789012345678901234567890", "0123456789", "0123456789.", "0123456789.+-eE&HO ",
        "0123456789.eE-+ &Habc", "14.9", "15", "3.14", "3.5",
        // Where doubles end: the largest, the smallest normal and
        // subnormal, and halfway to zero.
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
        "179769313486231580793728971405301e276", "2.2250738585072014e-308", "2.2250738585072011e-308",
        "2.2250738585072012e-308", "4.9406564584124654e-324", "4.9e-324", "3e-324", "2.5e-324",
        "2.4703282292062327e-324", "2.4703282292062328e-324", "2e-324", "1e-310", "-1e-310",
        "0.000000000000000000000000000000000000000000001e-280",
        "9007199254740993", "9007199254740992.5", "9007199254740993.0000000000000000000001",
        "1.00000005960464477539062499", "1.000000059604644775390625", "1.00000005960464477539062501",
    };
    for (const char* t : typed) in.Text(t);

    // Long texts: a paste of 1 MB, and the linear-time checks.
    const std::string nines(200000, '9');
    in.Text(nines);
    in.Text("." + nines);
    in.Text("1e" + nines);
    in.Text("1e-" + nines);
    in.Text("-" + nines + "e-" + nines);
    in.Text("&H" + std::string(200000, '0') + "1");
    in.Text(std::string(200000, ' ') + "3");
    in.Text(RandomDigits(in, 500000) + "." + RandomDigits(in, 548576));
    in.Text("0." + std::string(1000, '0') + RandomDigits(in, 1000) + "e1200");

    // Random decimal numbers: any length of digits, a point anywhere, an
    // exponent near either end of the double range, spaces between.
    for (int k = 0; k < 60000; ++k) {
        std::string text;
        if (in.Chance(40)) text.push_back(in.Chance(50) ? '-' : '+');
        std::string digits = RandomDigits(in, 1 + in.Below(in.Chance(80) ? 20 : 800));
        if (in.Chance(70)) digits.insert(in.Below(digits.size() + 1), 1, '.');
        text += digits;
        if (in.Chance(70)) {
            text.push_back(in.Chance(50) ? 'e' : 'E');
            if (in.Chance(60)) text.push_back(in.Chance(50) ? '-' : '+');
            const int range = in.Chance(50) ? 40 : 420;
            text += std::to_string(in.Below(static_cast<std::uint64_t>(range)));
        }
        if (in.Chance(10)) text.insert(in.Below(text.size() + 1), 1, ' ');
        in.Text(text);
    }

    // Halfway between two neighbouring doubles, written exactly or nearly
    // so, and just off halfway: where rounding goes wrong first.
    for (int k = 0; k < 20000; ++k) {
        const double low = std::bit_cast<double>(in.Below(0x7ff0'0000'0000'0000u));  // finite, positive
        const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
        // Exact where long double is wider than double, as on x86.
        const long double middle = (static_cast<long double>(low) + static_cast<long double>(high)) / 2;
        char text[128];
        std::snprintf(text, sizeof text, "%.*Le", static_cast<int>(17 + in.Below(60)), middle);
        std::string s(text);
        if (in.Chance(30)) {
            const auto e = s.find('e');
            s.insert(e, in.Chance(50) ? "0000000000000000000001" : "");
        }
        in.Text(s);
    }

    // Random radix numbers, and random mixes of the characters that matter.
    for (int k = 0; k < 10000; ++k) {
        const bool hex = in.Chance(50);
        std::string text = hex ? "&H" : "&O";
        const char* const digits = hex ? "0123456789ABCDEFabcdefg" : "012345678";
        const std::size_t count = hex ? 23 : 9;
        for (std::uint64_t n = in.Below(14); n > 0; --n) text.push_back(digits[in.Below(count)]);
        in.Text(text);
    }
    static const char* const pieces[] = {
        "0", "1", "2", "5", "7", "9", ".", "e", "E", "+", "-", " ", "\t", "\n", "&", "H", "O", "h", "F",
        "a", "x", ",", "\xc2\xbd", "\xc3\xa9", "\xd9\xa3", "\xef\xbc\x91", "\xf0\x9f\x8c\x8a", "\xe2\x88\x92",
    };
    for (int k = 0; k < 30000; ++k) {
        std::string text;
        for (std::uint64_t n = in.Below(24); n > 0; --n) text += pieces[in.Below(std::size(pieces))];
        in.Text(text);
    }
}

// ---- results ----------------------------------------------------------------

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The result line for one input line; empty for a line that is no input.
std::string Result(const std::string& line)
{
    if (line.size() < 2 || line[1] != ' ') return {};
    const std::string_view payload = std::string_view(line).substr(2);
    if (line[0] == 'f') {
        const auto bits = static_cast<std::uint32_t>(std::strtoul(std::string(payload).c_str(), nullptr, 16));
        return FormatNumber(FromBits(bits));
    }
    if (line[0] == 't') {
        std::string text;
        for (std::size_t k = 0; k + 1 < payload.size(); k += 2) {
            text.push_back(static_cast<char>(HexValue(payload[k]) * 16 + HexValue(payload[k + 1])));
        }
        char bits[20];
        std::snprintf(bits, sizeof bits, "%016" PRIx64, std::bit_cast<std::uint64_t>(ParseNumber(text)));
        return bits;
    }
    return {};
}

std::string Shortened(const std::string& line) { return line.size() > 80 ? line.substr(0, 80) + "..." : line; }

int Check(const char* expectedPath)
{
    std::ifstream expected(expectedPath);
    if (!expected) {
        std::cerr << "cannot read " << expectedPath << '\n';
        return 2;
    }
    std::string input;
    std::string want;
    long lines = 0;
    long differences = 0;
    while (std::getline(std::cin, input)) {
        ++lines;
        if (!std::getline(expected, want)) {
            std::cerr << expectedPath << " ends at line " << lines << '\n';
            return 1;
        }
        const std::string got = Result(input);
        if (got != want && ++differences <= 20) {
            std::cerr << "line " << lines << ": input " << Shortened(input) << "\n  expected '" << want
                      << "'\n  got      '" << got << "'\n";
        }
    }
    if (std::getline(expected, want)) {
        std::cerr << expectedPath << " has more lines than the " << lines << " inputs\n";
        return 1;
    }
    std::cout << lines << " inputs, " << differences << " differences\n";
    return differences == 0 && lines > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "inputs" && argc == 3) {
        Inputs in(std::strtoull(argv[2], nullptr, 10));
        AddFloats(in);
        AddTexts(in);
        std::ios::sync_with_stdio(false);
        in.Write(std::cout);
        return std::cout ? 0 : 1;
    }
    if (mode == "run" && argc == 2) {
        std::ios::sync_with_stdio(false);
        std::string line;
        while (std::getline(std::cin, line)) std::cout << Result(line) << '\n';
        return std::cout ? 0 : 1;
    }
    if (mode == "check" && (argc == 3 || argc == 4)) {
        if (argc == 4 && std::setlocale(LC_ALL, argv[3]) == nullptr) {
            std::cout << "locale " << argv[3] << " is not installed; not checked under it\n";
            return 0;
        }
        std::ios::sync_with_stdio(false);
        return Check(argv[2]);
    }
    std::cerr << "usage: number_text_compare inputs SEED | run | check RESULTS [LOCALE]\n";
    return 2;
}

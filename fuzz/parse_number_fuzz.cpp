// ParseNumber on any bytes a player could type or paste: it must return a
// defined value (never NaN), the same one every time, and honour the few
// rules that hold for every text.
#include "fuzz/fuzz_check.h"
#include "model/number_text.h"

#include <cmath>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kymora::ParseNumber;
    using kymora::fuzz::Bits;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = ParseNumber(text);

    KYMORA_FUZZ_CHECK(!std::isnan(value), "NaN from %zu bytes", size);
    KYMORA_FUZZ_CHECK(Bits(ParseNumber(text)) == Bits(value), "two reads of the same text differ");

    // Blanks count nowhere, wherever they stand.
    std::string packed;
    bool anyDigit = false;
    for (char c : text) {
        if (!IsBlank(c)) packed.push_back(c);
        anyDigit = anyDigit || IsHexDigit(c);
    }
    KYMORA_FUZZ_CHECK(Bits(ParseNumber(packed)) == Bits(value), "blanks changed %.17g", value);

    // Without a single digit of any base there is no number at all.
    if (!anyDigit) KYMORA_FUZZ_CHECK(value == 0.0, "no digit, yet read %.17g", value);

    // A radix number is a whole number of at most 32 bits.
    if (packed.size() >= 2 && packed[0] == '&') {
        KYMORA_FUZZ_CHECK(value == std::floor(value) && value >= -2147483648.0 && value < 2147483648.0,
                          "radix text read as %.17g", value);
    }

    // A decimal number without its own sign reads as the negation of the
    // same text behind a minus.
    if (!packed.empty() && ((packed[0] >= '0' && packed[0] <= '9') || packed[0] == '.')) {
        const double negated = ParseNumber("-" + packed);
        KYMORA_FUZZ_CHECK(negated == -value, "-(%.17g) read as %.17g", value, negated);
        const double plus = ParseNumber("+" + packed);
        KYMORA_FUZZ_CHECK(Bits(plus) == Bits(value), "+(%.17g) read as %.17g", value, plus);
    }
    return 0;
}

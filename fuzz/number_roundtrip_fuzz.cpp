// The program writes numbers into boxes with FormatNumber and reads every
// box back with ParseNumber, so writing must be stable:
//  - for any float x, format(parse(format(x))) == format(x), tried on
//    floats from the input and on floats beside powers of ten;
//  - every setting that stepping can reach from a value within 0 to 15, in
//    either mode, reads back from its box as exactly itself, so a rewrite of
//    the box never changes the setting.
#include "fuzz/fuzz_check.h"
#include "model/number_text.h"
#include "model/puzzle_state.h"

#include <cmath>
#include <string>

namespace {

float ReadBack(const std::string& text) { return static_cast<float>(kymora::ParseNumber(text)); }

// A start value within 0 to 15 from any float: those already inside are kept
// as they are, everything else is folded in.
float IntoZeroToFifteen(float f)
{
    if (f >= 0.0f && f <= 15.0f) return f;
    if (!std::isfinite(f)) return 15.0f;
    return std::fmod(std::fabs(f), 15.0f);
}

void CheckStable(float x)
{
    using kymora::FormatNumber;
    const std::string once = FormatNumber(x);
    const std::string twice = FormatNumber(ReadBack(once));
    KYMORA_FUZZ_CHECK(twice == once, "bits %08x: '%s' then '%s'", kymora::fuzz::Bits(x), once.c_str(),
                      twice.c_str());
    if (!std::isnan(x)) {
        // Whatever is written reads back as a value of the same kind.
        const float back = ReadBack(once);
        const bool sameSign = x == 0.0f || (back != 0.0f && (back < 0.0f) == (x < 0.0f));
        KYMORA_FUZZ_CHECK(std::isinf(back) == std::isinf(x) && sameSign, "bits %08x: '%s' read back as %.9g",
                          kymora::fuzz::Bits(x), once.c_str(), static_cast<double>(back));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kymora::FormatNumber;
    kymora::fuzz::ByteReader in(data, size);

    CheckStable(in.AnyFloat());

    // Decade edges are where a seven-digit text most easily reads back as a
    // neighbouring float: also try floats a few steps either side of a power
    // of ten, 1E-45 to 1E+38.
    const int decade = in.Byte() % 84 - 45;
    const int steps = in.Byte() % 33 - 16;
    float edge = static_cast<float>(std::pow(10.0, decade));
    for (int k = 0; k < std::abs(steps); ++k) edge = std::nextafter(edge, steps < 0 ? 0.0f : HUGE_VALF);
    CheckStable(edge);
    CheckStable(-edge);

    kymora::PuzzleState state;
    state.periodSetting[0] = IntoZeroToFifteen(in.AnyFloat());
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        for (int n = 0; n <= op >> 2; ++n) {  // runs of up to 64 presses
            state.highFidelity = (op & 2) != 0;
            const float s = (op & 1) != 0 ? state.StepUp(0) : state.StepDown(0);
            const std::string text = FormatNumber(s);
            KYMORA_FUZZ_CHECK(ReadBack(text) == s, "stepped %.9g wrote '%s'", static_cast<double>(s),
                              text.c_str());
        }
    }
    return 0;
}

// Arbitrary play driven straight through the model: typed text, arrow steps,
// new games with draws taken from the input (faulty draws included), wave
// count and fidelity changes, and traces of every state reached.  After each
// operation the model's rules must hold and nothing undefined may happen.
#include "display/trace.h"
#include "fuzz/fuzz_check.h"
#include "model/number_text.h"
#include "model/puzzle_state.h"

#include <cmath>
#include <cstddef>

namespace {

using kymora::PuzzleState;

// The float nearest a whole number of tenths.
bool OnTenthGrid(float v)
{
    const double tenths = std::round(static_cast<double>(v) * 10.0);
    return std::isfinite(v) && v == static_cast<float>(tenths / 10.0);
}

bool WithinZeroToFifteen(float v) { return v >= 0.0f && v <= 15.0f; }

std::size_t At(int i) { return static_cast<std::size_t>(i); }

void CheckWaveCount(const PuzzleState& state)
{
    KYMORA_FUZZ_CHECK(state.waveCount >= 1 && state.waveCount <= kymora::kMaxWaves, "waveCount %d",
                      state.waveCount);
}

void CheckNewGame(const PuzzleState& state)
{
    for (int i = 0; i < state.waveCount; ++i) {
        const float p = state.solution[At(i)];
        KYMORA_FUZZ_CHECK(state.periodSetting[At(i)] == 0.0f, "setting %d is %.9g after a new game", i,
                          static_cast<double>(state.periodSetting[At(i)]));
        KYMORA_FUZZ_CHECK(OnTenthGrid(p), "hidden period %d is %.9g", i, static_cast<double>(p));
        if (state.highFidelity) {
            KYMORA_FUZZ_CHECK(p >= 0.1f && p <= 15.0f, "fine hidden period %.9g", static_cast<double>(p));
        } else {
            KYMORA_FUZZ_CHECK(p >= 1.0f && p <= 15.0f && p == std::floor(p), "hidden period %.9g",
                              static_cast<double>(p));
        }
        if (i > 0) {
            KYMORA_FUZZ_CHECK(state.solution[At(i - 1)] >= p, "hidden periods out of order at %d", i);
        }
    }
}

// A step from within 0 to 15 stays there, on the tenth grid; a step from
// anywhere else (only typing gets there) must merely be defined.
void Step(PuzzleState& state, int i, bool up)
{
    const float before = state.periodSetting[At(i)];
    const float after = up ? state.StepUp(i) : state.StepDown(i);
    KYMORA_FUZZ_CHECK(after == state.periodSetting[At(i)], "step returned another value than it stored");
    KYMORA_FUZZ_CHECK(!std::isnan(after), "step from %.9g gave NaN", static_cast<double>(before));
    if (WithinZeroToFifteen(before)) {
        KYMORA_FUZZ_CHECK(WithinZeroToFifteen(after) && OnTenthGrid(after), "step %s from %.9g gave %.9g",
                          up ? "up" : "down", static_cast<double>(before), static_cast<double>(after));
    }
}

void Type(PuzzleState& state, int i, std::string_view text)
{
    const float before = state.periodSetting[At(i)];
    const float v = static_cast<float>(kymora::ParseNumber(text));
    const bool changed = state.ApplyTypedSetting(i, v);
    KYMORA_FUZZ_CHECK(changed == (v != before), "typed %.9g over %.9g reported %d", static_cast<double>(v),
                      static_cast<double>(before), changed);
    KYMORA_FUZZ_CHECK(state.periodSetting[At(i)] == v, "typed %.9g but stored %.9g", static_cast<double>(v),
                      static_cast<double>(state.periodSetting[At(i)]));
}

// A plot size: mostly sensible sizes, now and then any float at all.
float PlotSize(kymora::fuzz::ByteReader& in)
{
    const std::uint8_t kind = in.Byte();
    if (kind < 16) return in.AnyFloat();
    return static_cast<float>(in.Word() % 40000u) / 8.0f;
}

void Trace(const PuzzleState& state, float W, float H)
{
    const kymora::Trace trace = kymora::ComputeTrace(state, W, H);
    if (!std::isfinite(W) || !std::isfinite(H) || W > 1e6f || H > 1e6f || W < 0.0f || H < 0.0f) return;

    KYMORA_FUZZ_CHECK(trace.start.x == 0.0f && trace.start.y == H / 2.0f, "start point");
    bool allFinite = true;
    for (int i = 0; i < state.waveCount; ++i) {
        allFinite = allFinite && std::isfinite(state.solution[At(i)]) && std::isfinite(state.periodSetting[At(i)]);
    }
    // Each sine lies in [-1, 1], so the difference lies within twice the
    // wave count either way and y within half a plot beyond either edge.
    const float slack = 1e-3f * (H + 1.0f);
    for (std::size_t t = 0; t < trace.points.size(); ++t) {
        const kymora::TracePoint p = trace.points[t];
        KYMORA_FUZZ_CHECK(std::isfinite(p.x) && p.x >= 0.0f && p.x <= 5.0f * W + slack, "x(%zu) = %.9g at W %.9g",
                          t + 1, static_cast<double>(p.x), static_cast<double>(W));
        if (allFinite) {
            KYMORA_FUZZ_CHECK(std::isfinite(p.y) && p.y >= -H / 2.0f - slack && p.y <= 1.5f * H + slack,
                              "y(%zu) = %.9g at H %.9g", t + 1, static_cast<double>(p.y), static_cast<double>(H));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kymora::fuzz::ByteReader in(data, size);
    PuzzleState state;
    state.NewGame();
    CheckNewGame(state);

    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        const int wave = (op >> 4) % kymora::kMaxWaves;
        switch (op % 10) {
        case 0:
            Type(state, wave, in.Text());
            break;
        case 1:
            Step(state, wave, true);
            break;
        case 2:
            Step(state, wave, false);
            break;
        case 3: {
            // Draws from the input: mostly proper values in [0, 1), now and
            // then any float, which the model must bring into range.
            const bool anyFloat = (op & 0x10) != 0;
            state.NewGame([&] {
                return anyFloat ? in.AnyFloat() : static_cast<float>(in.Word() >> 8) * 0x1p-24f;
            });
            CheckNewGame(state);
            break;
        }
        case 4:
            state.NewGame();
            CheckNewGame(state);
            break;
        case 5:
            state.AddWave();
            break;
        case 6:
            state.RemoveWave();
            break;
        case 7: {
            const bool before = state.highFidelity;
            KYMORA_FUZZ_CHECK(state.ToggleFidelity() != before && state.highFidelity != before, "toggle");
            break;
        }
        case 8: {
            const float W = PlotSize(in);
            Trace(state, W, PlotSize(in));
            break;
        }
        default: {
            // Text the program itself wrote reads back to the setting, for
            // every stored value that stepping or a new game can produce.
            const float s = state.periodSetting[At(wave)];
            if (WithinZeroToFifteen(s) && OnTenthGrid(s)) {
                const float back = static_cast<float>(kymora::ParseNumber(kymora::FormatNumber(s)));
                KYMORA_FUZZ_CHECK(back == s, "setting %.9g read back as %.9g", static_cast<double>(s),
                                  static_cast<double>(back));
            }
            break;
        }
        }
        CheckWaveCount(state);
    }
    Trace(state, 509.0f, 189.0f);
    return 0;
}

#include "display/trace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kymora {
namespace {

float ToSingle(double value) { return static_cast<float>(value); }
double Wide(float value) { return static_cast<double>(value); }

}  // namespace

TraceScales ScalesFor(int waveCount, float W, float H)
{
    return {ToSingle(Wide(H) / (2.0 * waveCount)), ToSingle(TwoPi / SamplesPerWidth), Wide(W) / TwoPi};
}

// Every rounding to single precision below happens exactly where the game
// has always rounded; moving one changes the last bit of some coordinate,
// for instance whether a matched trace lies exactly on H / 2.
void ComputeSamples(const PuzzleState& state, float W, float H, std::span<TracePoint> points)
{
    // The model keeps the count within 1 to 6; clamping keeps a stray value
    // from reading past the arrays.
    const int waves = std::clamp<int>(state.waveCount, 1, kMaxWaves);
    const auto [yScale, angleStep, xScale] = ScalesFor(waves, W, H);
    const int samples = static_cast<int>(std::min<std::size_t>(points.size(), TraceSamples));

    for (int t = 1; t <= samples; ++t) {
        const double sample = t;
        float difference = 0.0f;
        for (std::size_t i = 0; i < static_cast<std::size_t>(waves); ++i) {
            // t × period is exact in double; only then the angle step.
            const double hidden = sample * Wide(state.solution[i]) * Wide(angleStep);
            difference = ToSingle(Wide(difference) + std::sin(hidden));
            const double player = sample * Wide(state.periodSetting[i]) * Wide(angleStep);
            difference = ToSingle(Wide(difference) - std::sin(player));
        }
        const float u = ToSingle(sample * Wide(angleStep));
        const float x = ToSingle(xScale * Wide(u));
        const float y = ToSingle((waves + Wide(difference)) * Wide(yScale));
        points[static_cast<std::size_t>(t - 1)] = {x, y};
    }
}

TracePoint TraceStart(float H) { return {0.0f, ToSingle(Wide(H) / 2.0)}; }

Trace ComputeTrace(const PuzzleState& state, float W, float H)
{
    Trace trace;
    trace.start = TraceStart(H);
    ComputeSamples(state, W, H, trace.points);
    return trace;
}

}  // namespace kymora

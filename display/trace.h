#pragma once

#include <array>
#include <span>

#include "model/puzzle_state.h"

namespace kymora {

// The trace's value of two pi.  Deliberately not 2π: the game has always
// used this shorter constant, and the last bits of every point depend on it.
inline constexpr double TwoPi = 6.2831852;
// Samples that span the plot's width; a wave of period 1 completes one
// cycle over them.
inline constexpr int SamplesPerWidth = 100;
// Samples per trace, numbered 1 to 500.  Samples beyond 100 lie right of
// the plot and are cut off there, but they are computed all the same.
inline constexpr int TraceSamples = 500;

// One vertex of the trace in the plot's pixel coordinates, x to the right
// and y downward from the top-left corner of its inside.  Neither rounded
// to whole pixels nor clipped; non-finite only for infinite typed settings.
struct TracePoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const TracePoint&, const TracePoint&) = default;
};

struct Trace {
    TracePoint start;                              // where a sample 0 would lie
    std::array<TracePoint, TraceSamples> points;   // points[t - 1] is sample t
};

// The scales of one trace, each computed in double precision and kept in
// the precision it has here.
struct TraceScales {
    float yScale;     // pixels per unit of difference: H / (2 × waveCount)
    float angleStep;  // radians per sample of a period-1 wave: TwoPi / 100
    double xScale;    // W / TwoPi, so that xScale × angleStep is about W / 100
};
TraceScales ScalesFor(int waveCount, float W, float H);

// Where a sample 0 would lie in a plot of height H: the trace's start.
TracePoint TraceStart(float H);

// The difference between the hidden waves and the player's waves, sampled
// 500 times and mapped into a plot of width W and height H pixels.  A
// difference of 0 lies on H / 2; one of +waveCount on the bottom edge.
Trace ComputeTrace(const PuzzleState& state, float W, float H);

// Samples 1 to points.size() of the same trace, exactly as ComputeTrace
// computes them, into `points` (points[t - 1] is sample t).  Sizes beyond
// TraceSamples are cut to it.
void ComputeSamples(const PuzzleState& state, float W, float H, std::span<TracePoint> points);

}  // namespace kymora

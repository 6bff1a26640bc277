#pragma once

#include <span>
#include <string>

#include "display/trace.h"
#include "model/puzzle_state.h"

namespace kymora {

// The trace in words, for a player who cannot see the plot: how far the
// part inside the plot (samples 1 to 100) reaches above and below the
// centre line, as a share of the distance from the line to the edge, and
// how often it crosses the line.  For example
//
//   "The trace reaches 79 percent above and 65 percent below the centre
//    line, and crosses it 12 times."
//   "The trace is flat on the centre line."
//   "The plot shows no trace."
//
// A side that goes beyond the plot's edge reaches more than 100 percent and
// is "cut off" at that edge.  Reaches that round
// to 0 percent on both sides are flat: the trace then lies within half a
// percent of the line, less than a pixel.
std::string DescribeTrace(const PuzzleState& state, float W, float H);

// The same for samples already computed; `inside` holds samples 1 to 100
// of a plot `H` pixels high.  Points that are not finite have no place on
// the plot and are left out.
std::string DescribeTrace(std::span<const TracePoint> inside, float H);

}  // namespace kymora

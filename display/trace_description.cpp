#include "display/trace_description.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kymora {
namespace {

// What one side of the trace does: how far it reaches from the centre line,
// in whole percent of the way to the edge, and whether it runs past the edge.
struct Reach {
    long percent = 0;
    bool cutOff = false;

    bool None() const { return percent == 0 && !cutOff; }
};

Reach ReachOf(double distance, double half, bool beyondEdge)
{
    return {std::lround(std::max(distance, 0.0) / half * 100.0), beyondEdge};
}

std::string Crossings(int count)
{
    if (count == 0) return "does not cross it";
    if (count == 1) return "crosses it once";
    if (count == 2) return "crosses it twice";
    return "crosses it " + std::to_string(count) + " times";
}

}  // namespace

std::string DescribeTrace(const PuzzleState& state, float W, float H)
{
    std::array<TracePoint, SamplesPerWidth> inside;
    ComputeSamples(state, W, H, inside);
    return DescribeTrace(inside, H);
}

std::string DescribeTrace(std::span<const TracePoint> inside, float H)
{
    const double half = static_cast<double>(H) / 2.0;
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    for (const TracePoint& p : inside) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        top = std::min(top, static_cast<double>(p.y));
        bottom = std::max(bottom, static_cast<double>(p.y));
    }
    if (!(half > 0.0) || !std::isfinite(top)) return "The plot shows no trace.";

    // y grows downward: above the centre line means a smaller y.
    const Reach above = ReachOf(half - top, half, top < 0.0);
    const Reach below = ReachOf(bottom - half, half, bottom > static_cast<double>(H));
    if (above.None() && below.None()) return "The trace is flat on the centre line.";

    // A crossing is a change of side between points clearly off the line;
    // points within the flat margin of it count for neither side.
    const double margin = half * 0.005;
    int crossings = 0;
    int side = 0;
    for (const TracePoint& p : inside) {
        if (!std::isfinite(p.y)) continue;
        const double off = static_cast<double>(p.y) - half;
        const int now = off > margin ? 1 : off < -margin ? -1 : 0;
        if (now == 0) continue;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }

    const auto amount = [](const Reach& r) { return std::to_string(r.percent) + " percent"; };
    if (below.None() || above.None()) {
        const bool up = below.None();
        const Reach& r = up ? above : below;
        return std::string("The trace stays ") + (up ? "above" : "below") + " the centre line, reaching " + amount(r) +
               (r.cutOff ? (up ? ", cut off at the top." : ", cut off at the bottom.") : ".");
    }
    const char* cut = above.cutOff && below.cutOff ? ", cut off at the top and the bottom,"
                      : above.cutOff               ? ", cut off at the top,"
                      : below.cutOff               ? ", cut off at the bottom,"
                                                   : ",";
    return "The trace reaches " + amount(above) + " above and " + amount(below) + " below the centre line" + cut +
           " and " + Crossings(crossings) + ".";
}

}  // namespace kymora

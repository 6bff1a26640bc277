#include "display/trace_description.h"
#include "tests/display/waves.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kymora {
namespace {

constexpr float kW = 509.0f;
constexpr float kH = 189.0f;

TEST(DescribeTrace, SaysHowTheGameTraceLooks)
{
    struct Case {
        const char* name;
        PuzzleState state;
        std::string expected;
    };
    const Case cases[] = {
        // The extremes of a fresh game lie at 13.4924 and 175.5073, 81.0 from
        // the centre line at 94.5 either way: 86 percent of the half-height.
        {"fresh game", Waves({12, 7, 3}, {0, 0, 0}),
         "The trace reaches 86 percent above and 86 percent below the centre line, and crosses it "},
        {"matched", Waves({12, 7, 3}, {12, 7, 3}), "The trace is flat on the centre line."},
        {"matched in another order", Waves({12, 7, 3}, {3, 12, 7}), "The trace is flat on the centre line."},
        {"matched tenths, five waves", Waves({14.9f, 9.3f, 6.1f, 6.1f, 0.1f}, {6.1f, 14.9f, 0.1f, 9.3f, 6.1f}),
         "The trace is flat on the centre line."},
        // One cycle from edge to edge: it touches both edges (y = 189 and 0)
        // without passing them, and changes side once, at sample 50.
        {"period 1 against 0", Waves({1}, {0}),
         "The trace reaches 100 percent above and 100 percent below the centre line, and crosses it once."},
        // sin 3a - sin a = 2 cos 2a sin a changes sign where cos 2a is zero,
        // at a = π/4, 3π/4, 5π/4 and 7π/4, and where sin a is, at π: five times.
        // It swings to y = -94.5 and 283.5, twice the half-height either way.
        {"period 3 against 1", Waves({3}, {1}),
         "The trace reaches 200 percent above and 200 percent below the centre line, cut off at the top and the "
         "bottom, and crosses it 5 times."},
        {"infinite setting", Waves({12, 7, 3}, {std::numeric_limits<float>::infinity(), 7, 3}),
         "The plot shows no trace."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = DescribeTrace(c.state, kW, kH);
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected);
        if (c.expected.back() == ' ') EXPECT_NE(text.find(" times."), std::string::npos) << text;
        else EXPECT_EQ(text, c.expected);
    }
}

TEST(DescribeTrace, HalfSolvedGameReachesLessFar)
{
    const std::string fresh = DescribeTrace(Waves({12, 7, 3}, {0, 0, 0}), kW, kH);
    const std::string half = DescribeTrace(Waves({12, 7, 3}, {12, 0, 3}), kW, kH);
    // Only the wave of period 7 is left: one third of the full scale,
    // 33 percent each way, with 13 changes of side in 7 cycles.
    EXPECT_EQ(half, "The trace reaches 33 percent above and 33 percent below the centre line, and crosses it 13 times.");
    EXPECT_NE(fresh, half);
}

TEST(DescribeTrace, NamesEachShapeOfTrace)
{
    // A plot 100 pixels high: the centre line at 50, the edges at 0 and 100.
    struct Case {
        const char* name;
        std::vector<float> ys;
        const char* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"above only", {50, 30, 50}, "The trace stays above the centre line, reaching 40 percent."},
        {"below only, cut off", {70, 120, 60},
         "The trace stays below the centre line, reaching 140 percent, cut off at the bottom."},
        {"above only, cut off", {-1, 30}, "The trace stays above the centre line, reaching 102 percent, cut off at the top."},
        {"cut off at the top", {60, -5},
         "The trace reaches 110 percent above and 20 percent below the centre line, cut off at the top, and crosses it "
         "once."},
        {"cut off at the bottom", {10, 120},
         "The trace reaches 80 percent above and 140 percent below the centre line, cut off at the bottom, and crosses "
         "it once."},
        {"edges reached, not passed", {0, 100},
         "The trace reaches 100 percent above and 100 percent below the centre line, and crosses it once."},
        {"twice", {40, 60, 40}, "The trace reaches 20 percent above and 20 percent below the centre line, and crosses it twice."},
        {"through a point on the line", {40, 50, 60},
         "The trace reaches 20 percent above and 20 percent below the centre line, and crosses it once."},
        {"ripple within the margin", {50.2f, 49.8f, 50.2f}, "The trace is flat on the centre line."},
        {"ripple does not count as crossing", {40, 50.2f, 49.8f, 50.2f, 40},
         "The trace stays above the centre line, reaching 20 percent."},
        {"points without a place are left out", {nan, 30, nan, 70},
         "The trace reaches 40 percent above and 40 percent below the centre line, and crosses it once."},
        {"no point with a place", {nan, nan}, "The plot shows no trace."},
        {"no points", {}, "The plot shows no trace."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TracePoint> points;
        float x = 0;
        for (const float y : c.ys) points.push_back({x += 5, y});
        EXPECT_EQ(DescribeTrace(points, 100.0f), c.expected);
    }
}

TEST(DescribeTrace, PlotWithoutHeightShowsNoTrace)
{
    EXPECT_EQ(DescribeTrace(Waves({12, 7, 3}, {0, 0, 0}), kW, 0.0f), "The plot shows no trace.");
    // Settings far beyond any sensible period still give a trace to describe.
    EXPECT_NE(DescribeTrace(Waves({12, 7, 3}, {1e30f, 7, 3}), kW, kH), "The plot shows no trace.");
}

TEST(ComputeSamples, GivesTheFirstSamplesOfTheTrace)
{
    const PuzzleState state = Waves({12, 7, 3}, {5.5f, 0, -2});
    const Trace trace = ComputeTrace(state, kW, kH);
    std::array<TracePoint, 100> inside{};
    ComputeSamples(state, kW, kH, inside);
    for (std::size_t k = 0; k < inside.size(); ++k) ASSERT_EQ(inside[k], trace.points[k]) << k;
}

}  // namespace
}  // namespace kymora

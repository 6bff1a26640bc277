/*
 * Pins the numbers ComputeTrace and ScalesFor produce for a plot inside of 509 x 189. Each
 * sample's y is the centre line plus yScale times the sum of the hidden sines less the sum of the
 * setting sines, with y growing downwards, so equal sets of periods cancel to a flat line. Many
 * values are compared exactly, so a change in the order or precision of the arithmetic can fail
 * these tests even when the picture looks the same.
 */
#include "display/trace.h"
#include "tests/display/waves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace kymora {
namespace {

constexpr float kW = 509.0f;
constexpr float kH = 189.0f;

// Samples are numbered from 1 here, as the point at the left edge is kept apart in trace.start.
// Passing 0 would wrap to a huge index.
float Y(const Trace& trace, int t) { return trace.points[static_cast<std::size_t>(t - 1)].y; }
float X(const Trace& trace, int t) { return trace.points[static_cast<std::size_t>(t - 1)].x; }

TEST(TraceScales, MatchTheGameToTheLastBit)
{
    const TraceScales three = ScalesFor(3, kW, kH);
    // Half the height is shared among the waves: 94.5 / 3 = 31.5, and 94.5 / 6 = 15.75 below. For
    // five waves 18.9 has no exact float, hence the long figure.
    EXPECT_EQ(three.yScale, 31.5f);
    EXPECT_EQ(three.xScale, 81.009867415654085);
    EXPECT_EQ(static_cast<double>(three.angleStep), 0.0628318488597869873046875);
    EXPECT_EQ(ScalesFor(6, kW, kH).yScale, 15.75f);
    EXPECT_EQ(static_cast<double>(ScalesFor(5, kW, kH).yScale), 18.899999618530273);
}

TEST(ComputeTrace, SamplesSpanTheWidthAndRunOnBeyondIt)
{
    const Trace trace = ComputeTrace(Waves({12, 7, 3}, {0, 0, 0}), kW, kH);
    EXPECT_EQ(trace.start, (TracePoint{0.0f, 94.5f}));
    // A hundred samples span the width, 5.09 apart, and the rest lie beyond the right edge.
    EXPECT_EQ(X(trace, 1), 5.0899997f);
    EXPECT_EQ(X(trace, 50), 254.49998f);
    EXPECT_EQ(X(trace, 100), 508.99997f);
    EXPECT_EQ(X(trace, 101), 514.08997f);
    EXPECT_EQ(X(trace, 500), 2544.9998f);

    const Trace wide = ComputeTrace(Waves({12, 7, 3}, {0, 0, 0}), 637.0f, kH);
    EXPECT_EQ(X(wide, 100), 637.0f);
    EXPECT_EQ(X(wide, 101), 643.37f);
}

TEST(ComputeTrace, UnsetSettingsShowTheHiddenSumWithinThePlot)
{
    const Trace trace = ComputeTrace(Waves({12, 7, 3}, {0, 0, 0}), kW, kH);
    EXPECT_NEAR(Y(trace, 1), 135.3778, 5e-5);
    // Sample 25 is a quarter cycle, where the sines for 12, 7 and 3 are 0, -1 and -1: 94.5 - 2 *
    // 31.5 = 31.5.
    EXPECT_NEAR(Y(trace, 25), 31.5000, 5e-5);
    EXPECT_NEAR(Y(trace, 50), 94.5000, 5e-5);
    EXPECT_NEAR(Y(trace, 75), 157.4999, 5e-5);

    const auto byY = [](const TracePoint& a, const TracePoint& b) { return a.y < b.y; };
    const auto lowest = std::min_element(trace.points.begin(), trace.points.end(), byY);
    const auto highest = std::max_element(trace.points.begin(), trace.points.end(), byY);
    // Sample 424 is sample 24 four cycles later, equal but for rounding, which makes it the
    // smallest. It mirrors the highest y at 76 = 100 - 24.
    EXPECT_EQ(lowest - trace.points.begin() + 1, 424);
    EXPECT_NEAR(lowest->y, 13.4924, 5e-5);
    EXPECT_EQ(highest - trace.points.begin() + 1, 76);
    EXPECT_NEAR(highest->y, 175.5073, 5e-5);
}

TEST(ComputeTrace, MatchedSettingsLieOnTheCentreLine)
{
    const float centre = 94.5f;
    // Rounding may leave a matched trace one float step off the centre, for instance when the same
    // periods are summed in another order.
    const float below = std::nextafter(centre, 0.0f);
    const float above = std::nextafter(centre, 200.0f);
    const struct {
        const char* name;
        PuzzleState state;
        bool exact;
    } cases[] = {
        {"same order", Waves({12, 7, 3}, {12, 7, 3}), true},
        {"other order", Waves({12, 7, 3}, {3, 12, 7}), false},
        {"six waves", Waves({15, 11, 8, 8, 2, 1}, {15, 11, 8, 8, 2, 1}), true},
        {"five waves", Waves({14, 9, 6, 6, 1}, {14, 9, 6, 6, 1}), false},
        {"fine tenths", Waves({14.7f, 0.3f}, {0.3f, 14.7f}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace trace = ComputeTrace(c.state, kW, kH);
        for (const TracePoint& p : trace.points) {
            if (c.exact) {
                ASSERT_EQ(p.y, centre);
            } else {
                ASSERT_TRUE(p.y == centre || p.y == below || p.y == above) << p.y;
            }
        }
    }
}

TEST(ComputeTrace, ReachesAndOvershootsTheEdges)
{
    const Trace one = ComputeTrace(Waves({1}, {0}), kW, kH);
    EXPECT_EQ(Y(one, 25), 189.0f);
    EXPECT_NEAR(Y(one, 50), 94.5f, 5e-5);
    EXPECT_EQ(Y(one, 75), 0.0f);

    const Trace beyond = ComputeTrace(Waves({3}, {1}), kW, kH);
    // At a quarter cycle sin 3a is -1 and sin a is 1, so y = 94.5 - 2 * 94.5.
    EXPECT_EQ(Y(beyond, 25), -94.5f);
    EXPECT_EQ(Y(beyond, 75), 283.5f);
}

TEST(ComputeTrace, EmptyPlotCollapsesToItsEdge)
{
    const PuzzleState state = Waves({12, 7, 3}, {1, 2, 3});
    // The loop binds to a member of the temporary Trace, which keeps the whole Trace alive until
    // the loop ends.
    for (const TracePoint& p : ComputeTrace(state, 0.0f, kH).points) ASSERT_EQ(p.x, 0.0f);
    for (const TracePoint& p : ComputeTrace(state, kW, 0.0f).points) ASSERT_EQ(p.y, 0.0f);
}

TEST(ComputeTrace, HugeTypedSettingsLeaveFiniteXAndBoundedOrNonFiniteY)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float typed : {1e30f, 3.4e38f, inf, -inf}) {
        SCOPED_TRACE(typed);
        const Trace trace = ComputeTrace(Waves({12, 7, 3}, {typed, 7, 3}), kW, kH);
        for (const TracePoint& p : trace.points) {
            ASSERT_TRUE(std::isfinite(p.x));
            if (std::isfinite(typed)) {
                // Three hidden and three setting sines can move y by at most 6 * 31.5 = 189 from
                // 94.5. A NaN fails these comparisons too, which catches an angle that overflowed:
                // 3.4e38 is close to the largest float.
                ASSERT_GE(p.y, -kH / 2);
                ASSERT_LE(p.y, 3 * kH / 2);
            } else {
                ASSERT_TRUE(std::isnan(p.y));
            }
        }
    }
}

TEST(ComputeTrace, IgnoresEntriesBeyondTheWaveCount)
{
    PuzzleState state = Waves({12, 7, 3}, {1, 2, 3});
    const Trace before = ComputeTrace(state, kW, kH);
    state.solution[3] = 9;
    // An infinite setting that was read would make y NaN, and NaN equals nothing, so the
    // comparison would fail.
    state.periodSetting[5] = std::numeric_limits<float>::infinity();
    const Trace after = ComputeTrace(state, kW, kH);
    EXPECT_TRUE(std::equal(before.points.begin(), before.points.end(), after.points.begin()));
}

}  // namespace
}  // namespace kymora

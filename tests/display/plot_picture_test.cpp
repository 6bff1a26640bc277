#include "display/plot_picture.h"
#include "tests/display/waves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "display/trace.h"

namespace kymora {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The span owns no pixels, so they are copied out before another paint; otherwise two results from
// one picture could end up viewing the same memory.
std::vector<std::uint32_t> Copy(std::span<const std::uint32_t> pixels) { return {pixels.begin(), pixels.end()}; }

// The value fits Argb32 pictures alone; a picture made with PixelOrder::Rgba can't be compared
// with it.
std::uint32_t Pixel(PlotColor color) { return PixelOf(color, PixelOrder::Argb32); }

// Width and height count picture pixels, while plotWidth and plotHeight are the plot's size before
// scaling: 513 x 193 at 1.25 is 641.25 x 241.25, painted as 641 x 241.
struct Screen {
    int width, height;
    double ratio;
    int plotWidth, plotHeight;
};

TEST(PlotPicture, RefusesSizesAndRatiosThatAreNotRealOnes)
{
    const Trace trace = ComputeTrace(Waves({12, 7, 3}, {0, 0, 0}), 509, 189);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows spoil a good 513 x 193 plot at ratio 1 with zero, negative, oversized or non-finite
    // values. 1e300 is finite and positive, so a test for those two alone would let it in. The
    // smallest int overflows as soon as a border is subtracted from it.
    const Screen bad[] = {
        {0, 193, 1, 513, 193},          {513, 0, 1, 513, 193},      {-1, 193, 1, 513, 193},
        {kMaxPictureSide + 1, 1, 1, 513, 193}, {513, 193, 0, 513, 193}, {513, 193, -1, 513, 193},
        {513, 193, nan, 513, 193},      {513, 193, inf, 513, 193},  {513, 193, 1e300, 513, 193},
        {513, 193, 1, 0, 193},          {513, 193, 1, 513, -5},     {513, 193, 1, std::numeric_limits<int>::min(), 193},
        {513, 193, 1, kMaxPictureSide + 1, 193},
    };
    // One picture goes through all the refusals, so that the valid paint at the end shows they
    // left it usable.
    PlotPicture picture(PixelOrder::Argb32);
    for (const Screen& s : bad) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " at " << s.ratio << ", plot "
                                        << s.plotWidth << " x " << s.plotHeight);
        EXPECT_TRUE(picture.Paint(s.width, s.height, s.ratio, s.plotWidth, s.plotHeight, trace).empty());
        EXPECT_TRUE(picture.Paint(s.width, s.height, s.ratio, s.plotWidth, s.plotHeight, Waves({3}, {1})).empty());
    }
    // And paints again after them.
    EXPECT_EQ(picture.Paint(513, 193, 1, 513, 193, trace).size(), 513u * 193u);
}

// The trace computed only as far as it shows gives the pixels of the whole
// trace, whatever the plot's size, the scale and the waves.
TEST(PlotPicture, TraceOfAStateShowsAsItsWholeTrace)
{
    const PuzzleState states[] = {
        Waves({12, 7, 3}, {11, 5, 0}),  Waves({12, 7, 3}, {12, 7, 3}), Waves({3}, {-3}),
        Waves({12, 7, 3}, {kInf, 7, 3}), Waves({12, 7, 3}, {kNaN, 7, 3}), Waves({12, 7, 3}, {1e30f, 7, 3}),
        Waves({15, 14, 9, 6, 6, 1}, {0.5f, 14, 1, 9, 6, 2}),
    };
    const Screen screens[] = {{513, 193, 1, 513, 193},   {641, 241, 1.25, 513, 193}, {1539, 579, 3, 513, 193},
                              {40, 193, 1, 40, 193},     {9, 9, 1.5, 6, 6},          {2000, 300, 1, 2000, 300},
                              {5, 5, 1, 5, 5},           {700, 300, 1.75, 400, 171}};
    for (const Screen& s : screens) {
        for (const PuzzleState& state : states) {
            SCOPED_TRACE(testing::Message() << "plot " << s.plotWidth << " x " << s.plotHeight << " at " << s.ratio
                                            << ", setting " << state.periodSetting[0]);
            // The whole trace is computed for the inside of the plot, the border taken off on both
            // sides: 513 x 193 gives 509 x 189, and 5 x 5 leaves a single pixel. Paint must arrive
            // at the same inside by itself when it is given the state.
            const Trace trace = ComputeTrace(state, static_cast<float>(s.plotWidth - 2 * kPlotBorder),
                                             static_cast<float>(s.plotHeight - 2 * kPlotBorder));
            // Two pictures, so that neither paint can borrow a background the other has kept.
            PlotPicture whole(PixelOrder::Argb32);
            PlotPicture shown(PixelOrder::Argb32);
            const auto expected = Copy(whole.Paint(s.width, s.height, s.ratio, s.plotWidth, s.plotHeight, trace));
            // Without this check two refused paints, both empty, would pass as equal.
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(s.width * s.height));
            ASSERT_EQ(Copy(shown.Paint(s.width, s.height, s.ratio, s.plotWidth, s.plotHeight, state)), expected);
        }
    }
}

// The background kept from the second paint on changes nothing: each
// paint shows its own trace and nothing of the one before.
TEST(PlotPicture, EachPaintShowsItsOwnTraceAlone)
{
    const PuzzleState a = Waves({12, 7, 3}, {11, 5, 0});
    const PuzzleState b = Waves({3}, {-3});
    for (const double ratio : {1.0, 1.5}) {
        SCOPED_TRACE(ratio);
        // Halves round away from zero: at 1.5 the sides 769.5 and 289.5 become 770 and 290.
        const int w = static_cast<int>(std::lround(513 * ratio));
        const int h = static_cast<int>(std::lround(193 * ratio));
        PlotPicture picture(PixelOrder::Rgba);
        const auto first = Copy(picture.Paint(w, h, ratio, 513, 193, a));
        const auto second = Copy(picture.Paint(w, h, ratio, 513, 193, b));
        // If both states gave the same pixels, the comparisons below could not show a leftover
        // trace.
        EXPECT_NE(first, second);
        EXPECT_EQ(Copy(picture.Paint(w, h, ratio, 513, 193, a)), first);
        // Here b is painted first, on a background just made, and must equal the b painted above
        // over a kept one.
        PlotPicture fresh(PixelOrder::Rgba);
        EXPECT_EQ(Copy(fresh.Paint(w, h, ratio, 513, 193, b)), second);
    }
}

TEST(PlotPicture, PixelOrdersHoldTheSameColours)
{
    PlotPicture rgba(PixelOrder::Rgba);
    PlotPicture argb(PixelOrder::Argb32);
    const PuzzleState state = Waves({12, 7, 3}, {11, 5, 0});
    const auto bytes = Copy(rgba.Paint(641, 241, 1.25, 513, 193, state));
    const auto words = Copy(argb.Paint(641, 241, 1.25, 513, 193, state));
    ASSERT_EQ(bytes.size(), words.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // Rgba is defined by the order of bytes in memory, so the word is read byte by byte, which
        // gives the same answer on any byte order. Bytes 10 20 30 FF must match the Argb32 word
        // FF102030.
        const auto* b = reinterpret_cast<const unsigned char*>(&bytes[k]);
        const std::uint32_t w = words[k];
        ASSERT_EQ((std::uint32_t{b[3]} << 24) | (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2], w)
            << "pixel " << k;
    }
}

// Plots too small for their inside, or for their border, still get a
// picture of the plot's own colours and nothing else.
TEST(PlotPicture, TinyPlotsHoldOnlyThePlotsColours)
{
    // Membership is exact, so a blend of two of these colours fails as well.
    const std::set<std::uint32_t> colours{Pixel(kFaceColor), Pixel(kShadowColor), Pixel(kLightColor),
                                          Pixel(kFieldColor), Pixel(kGraticuleColor), Pixel(kTraceColor)};
    const PuzzleState state = Waves({3}, {-3});
    // With a border of 2 on each side, plots of side 1 and 3 have less than no inside, 4 has none
    // and 5 has one pixel. The other two squeeze a full plot into one pixel and enlarge a small
    // one.
    for (const Screen& s : {Screen{1, 1, 1, 1, 1}, Screen{3, 3, 1, 3, 3}, Screen{4, 4, 1, 4, 4},
                            Screen{5, 7, 1, 5, 5}, Screen{1, 1, 0.01, 513, 193}, Screen{30, 30, 3, 9, 9}}) {
        PlotPicture picture(PixelOrder::Argb32);
        const auto pixels = Copy(picture.Paint(s.width, s.height, s.ratio, s.plotWidth, s.plotHeight, state));
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(s.width * s.height));
        for (const std::uint32_t p : pixels) ASSERT_TRUE(colours.contains(p)) << std::hex << p;
    }
}

// A point without a place takes the two segments at it out of the trace,
// and only those.
TEST(PlotPicture, SegmentsAtAPointWithoutAPlaceAreLeftOut)
{
    // A level line made by hand at y = 50, with a sample at x = 0, 5, 10 and so on past the right
    // edge, so that any gap in the row comes from a missing segment.
    Trace trace;
    trace.start = {0, 50};
    for (std::size_t k = 0; k < trace.points.size(); ++k) trace.points[k] = {static_cast<float>(k + 1) * 5.0f, 50.0f};
    const auto rowOfTrace = [](std::span<const std::uint32_t> pixels) {
        // Row 50 of the inside, right below the border: the columns of trace.
        std::vector<bool> green(509);
        // The 2s skip the top and left border, and 513 is the row length, so the index holds at
        // ratio 1 for this one plot size.
        for (std::size_t x = 0; x < green.size(); ++x) green[x] = pixels[(50 + 2) * 513 + 2 + x] == Pixel(kTraceColor);
        return green;
    };
    PlotPicture picture(PixelOrder::Argb32);
    const auto whole = rowOfTrace(picture.Paint(513, 193, 1, 513, 193, trace));
    EXPECT_EQ(std::count(whole.begin(), whole.end(), true), 509);

    for (const float bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        Trace broken = trace;
        broken.points[19].y = bad;  // x = 100, between samples at x = 95 and 105
        const auto row = rowOfTrace(picture.Paint(513, 193, 1, 513, 193, broken));
        for (std::size_t x = 0; x < row.size(); ++x) {
            // Columns 91 to 95 and 104 to 109 go unchecked, because the ends of the neighbouring
            // segments may colour pixels there.
            if (x <= 90 || x >= 110) {
                ASSERT_TRUE(row[x]) << "column " << x;
            } else if (x >= 96 && x <= 103) {
                ASSERT_FALSE(row[x]) << "column " << x;
            }
        }
    }
}

// --- One picture painted again and again -------------------------------------------

// What one step of a play asks the picture to paint: a screen and either
// a game's state or a trace of its own.
struct PaintStep {
    Screen screen;
    bool byState;
    PuzzleState state;
    Trace trace;
    std::string what;
};

// Plays `steps` on one picture: each paint must give exactly the pixels a
// fresh picture paints, whatever the picture painted before.
void PlayPaints(const std::vector<PaintStep>& steps)
{
    PlotPicture picture(PixelOrder::Rgba);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const PaintStep& step = steps[k];
        const Screen& s = step.screen;
        SCOPED_TRACE(testing::Message() << "step " << k << " (" << step.what << "): " << s.width << " x " << s.height
                                        << " at " << s.ratio << ", plot " << s.plotWidth << " x " << s.plotHeight);
        const auto paint = [&](PlotPicture& p) {
            return Copy(step.byState ? p.Paint(s.width, s.height, s.ratio, s.plotWidth, s.plotHeight, step.state)
                                     : p.Paint(s.width, s.height, s.ratio, s.plotWidth, s.plotHeight, step.trace));
        };
        const auto got = paint(picture);
        PlotPicture fresh(PixelOrder::Rgba);
        const auto expected = paint(fresh);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
        ASSERT_TRUE(got == expected) << "the paint differs from a fresh one";
    }
}

// The screens of a play: the desktop's, the page's on a large window, and
// fractional and whole device scales.
constexpr Screen kPlayScreens[] = {{513, 193, 1, 513, 193},  {940, 354, 1.8323586744639376, 513, 193},
                                   {641, 241, 1.25, 513, 193}, {770, 290, 1.5, 513, 193},
                                   {1026, 386, 2, 513, 193},  {400, 171, 1.75, 228, 98}};

TEST(PlotPicture, EachPaintOfAPlayEqualsAFreshOne)
{
    // A random play, its seed printed so that a failure can be played
    // again with KYMORA_PLOT_SEED.
    const char* fixed = std::getenv("KYMORA_PLOT_SEED");
    const unsigned seed = fixed != nullptr ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10))
                                           : std::random_device{}();
    std::cout << "the play's seed: KYMORA_PLOT_SEED=" << seed << '\n';
    SCOPED_TRACE(testing::Message() << "KYMORA_PLOT_SEED=" << seed);
    std::mt19937 random(seed);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };

    std::vector<PaintStep> steps;
    std::size_t screen = 0;
    PuzzleState state = Waves({12, 7, 3}, {11, 5, 0});
    for (int k = 0; k < 400; ++k) {
        // Now and then another screen: size, ratio or plot size.
        if (chance(0.06)) screen = std::uniform_int_distribution<std::size_t>(0, std::size(kPlayScreens) - 1)(random);
        const Screen& s = kPlayScreens[screen];
        // A press of an arrow most of the time (a tenth or a whole step of
        // one wave), now and then a new game.
        if (chance(0.05)) {
            const int waves = std::uniform_int_distribution<int>(1, kMaxWaves)(random);
            state.waveCount = static_cast<std::int16_t>(waves);
            for (int i = 0; i < kMaxWaves; ++i) {
                state.solution[static_cast<std::size_t>(i)] = std::round(uniform(1, 15));
                state.periodSetting[static_cast<std::size_t>(i)] = std::round(uniform(0, 15));
            }
        } else {
            const auto i = std::uniform_int_distribution<std::size_t>(0, static_cast<std::size_t>(state.waveCount) - 1)(random);
            state.periodSetting[i] += (chance(0.5) ? 1.0f : -1.0f) * (chance(0.5) ? 0.1f : 1.0f);
        }
        PaintStep step{s, chance(0.7), state, {}, "a press"};
        if (!step.byState) {
            step.trace = ComputeTrace(state, static_cast<float>(s.plotWidth - 2 * kPlotBorder),
                                      static_cast<float>(s.plotHeight - 2 * kPlotBorder));
        }
        steps.push_back(step);
        if (chance(0.05)) steps.push_back(step);
    }
    PlayPaints(steps);
}

TEST(PlotPicture, PaintsOfEdgeCasesOneAfterAnotherEqualFreshOnes)
{
    const float w = kPlotInsideWidth;
    const float h = kPlotInsideHeight;
    const auto traceOf = [&](auto y) {
        Trace trace;
        trace.start = {0, y(0.0f)};
        for (std::size_t k = 0; k < trace.points.size(); ++k) {
            const float x = static_cast<float>(k + 1) * w / SamplesPerWidth;
            trace.points[k] = {x, y(x)};
        }
        return trace;
    };
    const Trace flat = traceOf([&](float) { return h / 2; });
    // Cut at the top and the bottom: a wave far taller than the field.
    const Trace tall = traceOf([&](float x) { return h / 2 + 3 * h * std::sin(x / 20); });
    // Lying wholly above, then wholly below, the field.
    const Trace above = traceOf([&](float x) { return -50 - x / 10; });
    const Trace below = traceOf([&](float x) { return h + 50 + x / 10; });
    // Points without a place among the others.
    Trace holes = traceOf([&](float x) { return h / 2 + 40 * std::sin(x / 7); });
    holes.points[10].y = kNaN;
    holes.points[30].x = kInf;
    holes.points[31].y = -kInf;
    holes.start.y = kNaN;
    // A trace that touches a column in a few rows each, all along: steep
    // everywhere, so it is laid down row by row.
    const Trace zigzag = traceOf([&](float x) { return static_cast<int>(x) % 2 == 0 ? 0.0f : h; });
    const Trace steps = traceOf([&](float x) { return std::floor(x / 64) * 20; });

    const std::vector<std::pair<const char*, Trace>> traces{
        {"flat", flat}, {"tall", tall},     {"above", above}, {"below", below}, {"flat", flat},
        {"holes", holes}, {"zigzag", zigzag}, {"flat", flat}, {"steps", steps}, {"holes", holes},
        {"tall", tall}, {"flat", flat},
    };
    std::vector<PaintStep> play;
    // At each screen in turn, and with the screen changed between paints
    // of the same trace (the trace's own points do not follow the plot's
    // size: they are cut at its edges like any other).
    for (const Screen& s : kPlayScreens) {
        for (const auto& [what, trace] : traces) play.push_back({s, false, {}, trace, what});
    }
    for (const Screen& s : {kPlayScreens[0], kPlayScreens[2], kPlayScreens[2], kPlayScreens[0]}) {
        play.push_back({s, false, {}, tall, "tall, the screen changed"});
        play.push_back({s, false, {}, flat, "flat, the screen changed"});
    }
    // A ratio and a plot size changed alone, the size in pixels kept.
    play.push_back({{770, 290, 1.5, 513, 193}, false, {}, tall, "ratio 1.5"});
    play.push_back({{770, 290, 1.25, 513, 193}, false, {}, tall, "ratio 1.25, same size"});
    play.push_back({{770, 290, 1.25, 513, 193}, false, {}, holes, "ratio 1.25"});
    play.push_back({{770, 290, 1.25, 600, 193}, false, {}, holes, "another plot width"});
    play.push_back({{770, 290, 1.25, 600, 193}, false, {}, flat, "another plot width"});
    PlayPaints(play);

    // A paint refused in between leaves the picture to paint again.
    PlotPicture picture(PixelOrder::Rgba);
    const auto first = Copy(picture.Paint(513, 193, 1, 513, 193, flat));
    Copy(picture.Paint(513, 193, 1, 513, 193, tall));
    EXPECT_TRUE(picture.Paint(0, 193, 1, 513, 193, flat).empty());
    EXPECT_EQ(Copy(picture.Paint(513, 193, 1, 513, 193, flat)), first);
}


}  // namespace
}  // namespace kymora

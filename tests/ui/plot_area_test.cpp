#include "ui/plot_area.h"
#include "tests/display/waves.h"
#include "tests/ui/picture_of.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace kymora {
namespace {

const QRgb kField = qRgb(0, 128, 0);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kTrace = qRgb(0, 255, 0);
constexpr QSize kInside(509, 189);

// The plot's inside as the widget paints it, border cut away.
QImage RenderInside(const PuzzleState& state)
{
    PlotArea plot(PictureOf(state), nullptr);
    plot.resize(kInside + QSize(2 * PlotArea::kBorder, 2 * PlotArea::kBorder));
    EXPECT_EQ(plot.contentsRect().size(), kInside);
    return plot.grab(plot.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

int CountInRow(const QImage& image, int y, QRgb colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

TEST(PlotArea, HasASunkenTwoPixelBorderAroundTheField)
{
    const PuzzleState state = Waves({12, 7, 3}, {12, 7, 3});
    PlotArea plot(PictureOf(state), nullptr);
    plot.resize(513, 193);
    EXPECT_EQ(plot.contentsRect(), QRect(2, 2, 509, 189));
    const QImage whole = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb shadow = qRgb(0x9f, 0x9f, 0x9f);
    const QRgb light = qRgb(0xff, 0xff, 0xff);
    // Shadow along the top and the left, light along the bottom and the
    // right, two pixels deep; the field right inside.
    for (const int k : {0, 1}) {
        EXPECT_EQ(whole.pixel(100, k), shadow) << k;
        EXPECT_EQ(whole.pixel(k, 100), shadow) << k;
        EXPECT_EQ(whole.pixel(100, 192 - k), light) << k;
        EXPECT_EQ(whole.pixel(512 - k, 100), light) << k;
    }
    // The light's outer lines run the whole side, past the shadow's.
    EXPECT_EQ(whole.pixel(511, 0), shadow);
    EXPECT_EQ(whole.pixel(512, 0), light);
    EXPECT_EQ(whole.pixel(0, 191), shadow);
    EXPECT_EQ(whole.pixel(0, 192), light);
    EXPECT_EQ(whole.pixel(2, 2), kField);
    EXPECT_EQ(whole.pixel(510, 190), kField);
}

TEST(PlotArea, GraticuleLiesAtFixedPlaces)
{
    // A matched trace keeps clear of every line but the vertical one.
    const QImage image = RenderInside(Waves({12, 7, 3}, {12, 7, 3}));
    EXPECT_EQ(image.pixel(10, 10), kField);

    // The solid lines run to the edges of the field.
    EXPECT_EQ(CountInRow(image, 96, kGrey), kInside.width());
    for (int y = 0; y <= 184; ++y) {
        if (y == 96) continue;
        ASSERT_TRUE(image.pixel(256, y) == kGrey || image.pixel(256, y) == kTrace) << "row " << y;
    }
    EXPECT_EQ(image.pixel(256, 186), kField);  // Line2 stops short of the bottom

    // The dashed lines are broken, and three of them stop short of the right edge.
    for (const int y : {32, 64, 128, 160}) {
        SCOPED_TRACE(y);
        const int grey = CountInRow(image, y, kGrey);
        EXPECT_GT(grey, 150);
        EXPECT_LT(grey, 450);
        EXPECT_EQ(image.pixel(0, y), kGrey);
    }
    for (const int y : {32, 128, 160}) EXPECT_EQ(image.pixel(507, y), kField) << y;
    for (const int y : {33, 95, 97, 127}) EXPECT_EQ(CountInRow(image, y, kGrey), 1) << y;  // only Line2
}

TEST(PlotArea, MatchedTraceIsOneRowClearOfTheSolidLine)
{
    for (const auto& state : {Waves({12, 7, 3}, {12, 7, 3}), Waves({12, 7, 3}, {3, 12, 7}),
                              Waves({14, 9, 6, 6, 1}, {6, 14, 1, 9, 6})}) {
        const QImage image = RenderInside(state);
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int green = CountInRow(image, y, kTrace);
            if (green == 0) continue;
            ++rows;
            EXPECT_EQ(y, 94);
            EXPECT_EQ(green, kInside.width());  // from edge to edge, over Line2 too
        }
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(image.pixel(100, 96), kGrey);
    }
}

TEST(PlotArea, TraceCoversTheGraticuleWhereItCrossesIt)
{
    const QImage image = RenderInside(Waves({1}, {0}));  // one full cycle, edge to edge
    // The trace crosses the solid line near x = 0, 254.5 and 509, and Line2 once.
    int crossings = 0;
    for (int y = 0; y <= 184; ++y) crossings += image.pixel(256, y) == kTrace ? 1 : 0;
    EXPECT_GE(crossings, 1);
    EXPECT_GT(CountInRow(image, 96, kTrace), 0);
    EXPECT_GT(CountInRow(image, 32, kTrace), 0);
    // It reaches both edges: top at sample 75, bottom at sample 25.
    EXPECT_GT(CountInRow(image, 0, kTrace), 0);
    EXPECT_GT(CountInRow(image, 188, kTrace), 0);
}

TEST(PlotArea, TraceBeyondTheEdgesIsCutOff)
{
    // Hidden period 3 against a setting of 1 swings half a plot beyond both edges.
    const QImage image = RenderInside(Waves({3}, {1}));
    EXPECT_GT(CountInRow(image, 0, kTrace), 0);
    EXPECT_GT(CountInRow(image, 188, kTrace), 0);

    const PuzzleState state = Waves({3}, {1});
    PlotArea plot(PictureOf(state), nullptr);
    plot.resize(513, 193);
    const QImage whole = plot.grab().toImage();
    for (int x = 0; x < whole.width(); ++x) {
        ASSERT_NE(whole.pixel(x, 0), kTrace);
        ASSERT_NE(whole.pixel(x, 1), kTrace);
        ASSERT_NE(whole.pixel(x, 191), kTrace);
        ASSERT_NE(whole.pixel(x, 192), kTrace);
    }
}

TEST(PlotArea, NothingOfAnEarlierTraceRemains)
{
    PuzzleState state = Waves({12, 7, 3}, {0, 0, 0});
    PlotArea plot(PictureOf(state), nullptr);
    plot.resize(513, 193);
    const QImage first = plot.grab().toImage();
    state.periodSetting = {12, 7, 3};
    const QImage second = plot.grab().toImage();
    EXPECT_NE(first, second);
    PlotArea fresh(PictureOf(state), nullptr);
    fresh.resize(513, 193);
    EXPECT_EQ(second, fresh.grab().toImage());
}

TEST(PlotArea, InfiniteSettingsLeaveTheFieldAndGraticuleIntact)
{
    const float inf = std::numeric_limits<float>::infinity();
    const QImage image = RenderInside(Waves({12, 7, 3}, {inf, 7, 3}));
    EXPECT_EQ(image.pixel(10, 10), kField);
    EXPECT_EQ(image.pixel(100, 96), kGrey);
    for (int y = 0; y < image.height(); ++y) ASSERT_EQ(CountInRow(image, y, kTrace), 0) << y;
}

// At any pixel ratio the plot scales as a whole: the trace and the lines
// keep their places and their one-pixel width in logical pixels.
TEST(PlotArea, LooksTheSameAtAnyPixelRatio)
{
    const PuzzleState state = Waves({12, 7, 3}, {12, 7, 3});
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QSize plot(513, 193);
        QImage image(plot * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        PlotArea::Paint(painter, PictureOf(state), plot);
        painter.end();
        // 100 pixels into the inside, whose corner lies at (2, 2).
        const int x = static_cast<int>(102 * ratio);
        const auto rowOf = [&](double logicalY, QRgb colour) {
            int first = -1;
            int last = -1;
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != colour) continue;
                if (first < 0) first = y;
                last = y;
            }
            EXPECT_GE(first, 0);
            EXPECT_NEAR(first / ratio, logicalY, 1.0);
            EXPECT_NEAR((last - first + 1) / ratio, 1.0, 0.5);
        };
        rowOf(2 + 94.5, kTrace);
        EXPECT_EQ(image.pixel(x, static_cast<int>(std::ceil(98 * ratio))), kGrey);
    }
}

// Runs of one colour along a row of an image: (first column, length).
std::vector<std::pair<int, int>> RunsInRow(const QImage& image, int y, QRgb colour)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != colour) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x) ++runs.back().second;
        else runs.emplace_back(x, 1);
    }
    return runs;
}

// Device rows (or columns) of `colour` met going down (or across) through
// `at`: the thickness of each line crossed, in order.
std::vector<int> Thicknesses(const QImage& image, int at, QRgb colour, bool down)
{
    std::vector<int> lines;
    bool inside = false;
    const int n = down ? image.height() : image.width();
    for (int k = 0; k < n; ++k) {
        const bool hit = (down ? image.pixel(at, k) : image.pixel(k, at)) == colour;
        if (hit && inside) ++lines.back();
        if (hit && !inside) lines.push_back(1);
        inside = hit;
    }
    return lines;
}

// On a screen scaled by 1.25, 1.5, 2 or 2.5 the plot looks like its
// one-pixel picture enlarged: nothing unpainted inside the border, every
// line as thick as the next, dashes with gaps of a third of the pattern.
TEST(PlotArea, EveryScaleShowsTheOnePixelPictureEnlarged)
{
    const QRgb unpainted = qRgb(255, 0, 255);
    const PuzzleState state = Waves({12, 7, 3}, {12, 7, 3});
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 2.5}) {
        SCOPED_TRACE(ratio);
        PlotArea plot(PictureOf(state), nullptr);
        plot.resize(513, 193);
        QImage image(QSize(513, 193) * ratio, QImage::Format_RGB32);  // whole device pixels of the widget
        image.setDevicePixelRatio(ratio);
        image.fill(unpainted);
        plot.render(&image);

        // Every device pixel that the inside touches, up to the border.
        const int first = static_cast<int>(std::floor(2 * ratio));
        const int right = static_cast<int>(std::ceil(511 * ratio));
        const int bottom = static_cast<int>(std::ceil(191 * ratio));
        for (int y = first; y < bottom; ++y) {
            for (int x = first; x < right; ++x) {
                const QRgb c = image.pixel(x, y);
                ASSERT_TRUE(c == kField || c == kGrey || c == kTrace) << "pixel " << x << ", " << y;
            }
        }
        for (int y = 0; y < image.height(); ++y) ASSERT_NE(image.pixel(0, y), unpainted) << "row " << y;

        // Lines and trace one thickness: the scaled pixel, rounded.
        const int thickness = std::max(1, static_cast<int>(std::lround(ratio)));
        const std::vector<int> across = Thicknesses(image, static_cast<int>(100 * ratio), kGrey, true);
        EXPECT_EQ(across, std::vector<int>(5, thickness));  // the five horizontal lines
        EXPECT_EQ(Thicknesses(image, static_cast<int>(50 * ratio), kGrey, false), std::vector<int>{thickness});
        for (const double x : {20.0, 180.0, 400.0}) {
            EXPECT_EQ(Thicknesses(image, static_cast<int>(x * ratio), kTrace, true), std::vector<int>{thickness}) << x;
        }

        // Dashes and gaps of one length each, the gaps a third of the pattern
        // (left of the vertical line, which joins the dash it crosses).
        int dashedRow = first;
        while (image.pixel(static_cast<int>(100 * ratio), dashedRow) != kGrey) ++dashedRow;
        auto runs = RunsInRow(image, dashedRow, kGrey);
        std::erase_if(runs, [&](const auto& run) { return run.first + run.second > 250 * ratio; });
        ASSERT_GT(runs.size(), 30u);
        const int dash = runs[0].second;
        const int gap = runs[1].first - runs[0].first - dash;
        for (std::size_t k = 1; k + 1 < runs.size(); ++k) {
            ASSERT_EQ(runs[k].second, dash) << "dash " << k;
            ASSERT_EQ(runs[k].first - runs[k - 1].first, dash + gap) << "dash " << k;
        }
        EXPECT_NEAR(static_cast<double>(gap) / (dash + gap), 1.0 / 3.0, 0.05);
    }
}

}  // namespace
}  // namespace kymora

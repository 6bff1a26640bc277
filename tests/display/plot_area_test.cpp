#include "display/plot_area.h"
#include "tests/display/waves.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace kymora {
namespace {

const QRgb kField = qRgb(0, 128, 0);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kTrace = qRgb(0, 255, 0);
constexpr QSize kInside(509, 189);

// The plot's inside as the widget paints it, border cut away.
QImage RenderInside(const PuzzleState& state)
{
    PlotArea plot(state, nullptr);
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
    PlotArea plot(state, nullptr);
    plot.resize(513, 193);
    EXPECT_EQ(plot.frameWidth(), 2);
    EXPECT_EQ(plot.frameShadow(), QFrame::Sunken);
    const QImage whole = plot.grab().toImage();
    EXPECT_NE(whole.pixel(0, 0), kField);
    EXPECT_NE(whole.pixel(1, 100), kField);
    EXPECT_EQ(whole.pixel(2, 2), kField);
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
    PlotArea plot(state, nullptr);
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
    PlotArea plot(state, nullptr);
    plot.resize(513, 193);
    const QImage first = plot.grab().toImage();
    state.periodSetting = {12, 7, 3};
    const QImage second = plot.grab().toImage();
    EXPECT_NE(first, second);
    PlotArea fresh(state, nullptr);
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
        QImage image(kInside * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        PlotArea::Paint(painter, state, kInside);
        painter.end();
        const auto rowOf = [&](double logicalY, QRgb colour) {
            int first = -1;
            int last = -1;
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(static_cast<int>(100 * ratio), y) != colour) continue;
                if (first < 0) first = y;
                last = y;
            }
            EXPECT_GE(first, 0);
            EXPECT_NEAR(first / ratio, logicalY, 1.0);
            EXPECT_NEAR((last - first + 1) / ratio, 1.0, 0.5);
        };
        rowOf(94.5, kTrace);
        EXPECT_EQ(image.pixel(static_cast<int>(100 * ratio), static_cast<int>(std::ceil(96 * ratio))), kGrey);
    }
}

}  // namespace
}  // namespace kymora

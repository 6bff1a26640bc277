// The plot's whole redraw beside the least a redraw must do: the trace
// computed and its 500 segments drawn with plain drawLine calls.  The
// redraw paints the plot's picture (border, field, graticule and trace) and
// puts it on the surface, as the widget does.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <limits>

#include "bench/ratio_report.h"
#include "display/plot_picture.h"
#include "display/trace.h"
#include "ui/plot_area.h"
#include "display/trace_description.h"

namespace {

constexpr QSize kInside(509, 189);
constexpr QSize kPlot(513, 193);

kymora::PuzzleState ThreeWaves(float typed)
{
    kymora::PuzzleState state;
    state.waveCount = 3;
    state.solution = {12, 7, 3, 0, 0, 0, 0};
    state.periodSetting = {typed, 5, 0, 0, 0, 0, 0};
    return state;
}

QImage Surface(double ratio, QSize size = kInside)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    return image;
}

void BM_PlainLinesBaseline(benchmark::State& bench)
{
    const kymora::PuzzleState state = ThreeWaves(11);
    QImage image = Surface(1.0);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0, 255, 0), 1.0));
    for (auto _ : bench) {
        const kymora::Trace trace = kymora::ComputeTrace(state, 509.0f, 189.0f);
        QPointF from(trace.start.x, trace.start.y);
        for (const kymora::TracePoint& p : trace.points) {
            const QPointF to(p.x, p.y);
            painter.drawLine(from, to);
            from = to;
        }
    }
}
BENCHMARK(BM_PlainLinesBaseline);

// Argument: the typed setting of wave 0, and the pixel ratio times ten.
// Each redraw shows another trace, as after a press (the picture leaves a
// trace that has not moved as it is): the setting and the setting one
// higher in turn.
void BM_DrawGraph(benchmark::State& bench, float typed, double ratio)
{
    const kymora::PuzzleState states[] = {ThreeWaves(typed), ThreeWaves(typed + 1.0f)};
    QImage image = Surface(ratio, kPlot);
    QPainter painter(&image);
    kymora::PlotPicture picture(kymora::PixelOrder::Argb32);
    std::size_t k = 0;
    const kymora::PlotArea::Picture pictureOfState = [&](int width, int height, double r, int plotWidth, int plotHeight) {
        return picture.Paint(width, height, r, plotWidth, plotHeight, states[k++ % 2]);
    };
    for (auto _ : bench) kymora::PlotArea::Paint(painter, pictureOfState, kPlot);
}
BENCHMARK_CAPTURE(BM_DrawGraph, ordinary, 11.0f, 1.0);
BENCHMARK_CAPTURE(BM_DrawGraph, ordinary_ratio15, 11.0f, 1.5);
BENCHMARK_CAPTURE(BM_DrawGraph, ordinary_ratio2, 11.0f, 2.0);
BENCHMARK_CAPTURE(BM_DrawGraph, typed_1e30_ratio2, 1e30f, 2.0);
BENCHMARK_CAPTURE(BM_DrawGraph, typed_1e39_ratio2, std::numeric_limits<float>::infinity(), 2.0);

// What a command costs the window: the redraw and the trace put in words.
void BM_DrawAndDescribe(benchmark::State& bench)
{
    const kymora::PuzzleState states[] = {ThreeWaves(11), ThreeWaves(12)};
    QImage image = Surface(1.0, kPlot);
    QPainter painter(&image);
    kymora::PlotPicture picture(kymora::PixelOrder::Argb32);
    const kymora::PuzzleState* state = states;
    const kymora::PlotArea::Picture pictureOfState = [&](int width, int height, double r, int plotWidth, int plotHeight) {
        return picture.Paint(width, height, r, plotWidth, plotHeight, *state);
    };
    std::size_t k = 0;
    for (auto _ : bench) {
        state = &states[k++ % 2];
        kymora::PlotArea::Paint(painter, pictureOfState, kPlot);
        benchmark::DoNotOptimize(kymora::DescribeTrace(*state, 509.0f, 189.0f));
    }
}
BENCHMARK(BM_DrawAndDescribe);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return kymora::bench::RunAndReport(
        argc, argv,
        {{"BM_DrawGraph/ordinary", "BM_PlainLinesBaseline", 1.2},
         {"BM_DrawAndDescribe", "BM_PlainLinesBaseline", 1.2},
         {"BM_DrawGraph/ordinary_ratio15", "BM_DrawGraph/ordinary_ratio2", 2.0},
         {"BM_DrawGraph/typed_1e30_ratio2", "BM_DrawGraph/ordinary_ratio2", 2.0},
         {"BM_DrawGraph/typed_1e39_ratio2", "BM_DrawGraph/ordinary_ratio2", 2.0}});
}

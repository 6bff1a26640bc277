#include "display/plot_area.h"

#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>

#include <cmath>
#include <utility>

#include "display/trace.h"

namespace kymora {
namespace {

const QColor kField(0, 128, 0);
const QColor kGraticule(128, 128, 128);
const QColor kTrace(0, 255, 0);

// The graticule lies at fixed places, in pixels from the top-left corner of
// the inside, whatever the plot's size or the wave count.  It is not centred
// on the trace: the solid horizontal line lies 1.5 pixels below the trace's
// centre line at the plot's usual size.
struct GraticuleLine {
    QLineF line;
    Qt::PenStyle style;
};
const GraticuleLine kGraticuleLines[] = {
    {{0, 32, 504, 32}, Qt::DashLine},   // Line6
    {{0, 64, 512, 64}, Qt::DashLine},   // Line3
    {{0, 96, 512, 96}, Qt::SolidLine},  // Line1
    {{0, 128, 504, 128}, Qt::DashLine}, // Line4
    {{0, 160, 504, 160}, Qt::DashLine}, // Line5
    {{256, 0, 256, 184}, Qt::SolidLine} // Line2
};

// Cuts the segment a-b to the box [lo, hi] × [lo, hiY] (Liang-Barsky).
// Returns false when nothing of it lies inside.  Most of the trace lies far
// right of the plot; dropping it here keeps the painter from rasterising
// what it would only throw away.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double lo, double hiX, double hiY)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = bx - ax;
    const double dy = by - ay;
    const std::pair<double, double> edges[] = {
        {-dx, ax - lo}, {dx, hiX - ax}, {-dy, ay - lo}, {dy, hiY - ay}};
    for (const auto& [p, q] : edges) {
        if (p == 0.0) {
            if (q < 0.0) return false;
            continue;
        }
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    const double ax0 = ax;
    const double ay0 = ay;
    ax = ax0 + t0 * dx;
    ay = ay0 + t0 * dy;
    bx = ax0 + t1 * dx;
    by = ay0 + t1 * dy;
    return true;
}

}  // namespace

PlotArea::PlotArea(const PuzzleState& state, QWidget* parent) : QFrame(parent), state_(state)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorder);
    // Everything inside the border is painted here, so the window behind
    // need not be painted when only the plot changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void PlotArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.translate(inside.topLeft());
    Paint(painter, state_, inside.size());
}

void PlotArea::Paint(QPainter& painter, const PuzzleState& state, QSize size)
{
    const QRectF field(0, 0, size.width(), size.height());
    painter.save();
    painter.setClipRect(field);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(field, kField);

    for (const auto& [line, style] : kGraticuleLines) {
        painter.setPen(QPen(kGraticule, 1.0, style));
        painter.drawLine(line);
    }

    const Trace trace = ComputeTrace(state, static_cast<float>(size.width()), static_cast<float>(size.height()));
    // A margin of a few pixels keeps a segment's end that lies just outside
    // from moving: the painter's own clip cuts it at the edge.
    constexpr double kMargin = 4.0;
    const double hiX = size.width() + kMargin;
    const double hiY = size.height() + kMargin;
    QVarLengthArray<QLineF, TraceSamples> segments;
    TracePoint from = trace.start;
    for (const TracePoint& to : trace.points) {
        double ax = from.x;
        double ay = from.y;
        double bx = to.x;
        double by = to.y;
        from = to;
        // Infinite typed settings leave points without a place; skip them.
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) continue;
        if (ClipSegment(ax, ay, bx, by, -kMargin, hiX, hiY)) segments.append(QLineF(ax, ay, bx, by));
    }
    painter.setPen(QPen(kTrace, 1.0, Qt::SolidLine));
    painter.drawLines(segments.constData(), static_cast<int>(segments.size()));
    painter.restore();
}

}  // namespace kymora

#include "display/plot_area.h"

#include <QLineF>
#include <QRect>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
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
// centre line at the plot's usual size.  Each line covers the pixels from
// its first to its last one, both included.
struct GraticuleLine {
    int x0, y0, x1, y1;
    bool dashed;
};
const GraticuleLine kGraticuleLines[] = {
    {0, 32, 504, 32, true},    // Line6
    {0, 64, 512, 64, true},    // Line3
    {0, 96, 512, 96, false},   // Line1
    {0, 128, 504, 128, true},  // Line4
    {0, 160, 504, 160, true},  // Line5
    {256, 0, 256, 184, false}  // Line2
};
// Dashes of four pixels with gaps of two, from the first pixel on.
constexpr int kDash = 4;
constexpr int kGap = 2;

// Whole device pixels for a plot drawn at `ratio` device pixels to the
// pixel, with its top-left corner at `origin` in device pixels.  Every
// line is as thick as the pixel's scaled width rounded, and every dash and
// gap as long as its scaled length rounded, so that the plot looks like
// its one-pixel picture enlarged at any scale, fractional ones included.
struct DeviceGrid {
    double ratio;
    QPointF origin;

    QPointF Point(double x, double y) const { return origin + QPointF(x, y) * ratio; }
    int X(double x) const { return static_cast<int>(std::floor(Point(x, 0).x())); }
    int Y(double y) const { return static_cast<int>(std::floor(Point(0, y).y())); }
    int Length(int pixels) const { return std::max(1, static_cast<int>(std::lround(pixels * ratio))); }
    // Every device pixel that an area of `size` pixels at the origin touches.
    QRect Covering(QSize size) const
    {
        const QPointF end = Point(size.width(), size.height());
        return QRect(QPoint(X(0), Y(0)),
                     QPoint(static_cast<int>(std::ceil(end.x())) - 1, static_cast<int>(std::ceil(end.y())) - 1));
    }
};

// Adds the device-pixel rectangles that make up `line` to `rects`.
void AddGraticuleLine(const DeviceGrid& grid, const GraticuleLine& line, QVarLengthArray<QRect, 512>& rects)
{
    const int thickness = grid.Length(1);
    const bool across = line.y0 == line.y1;
    // The run along the line, in device pixels, from its first pixel to the
    // end of its last one.
    const int from = across ? grid.X(line.x0) : grid.Y(line.y0);
    const int to = across ? grid.X(line.x1 + 1) : grid.Y(line.y1 + 1);
    const int at = across ? grid.Y(line.y0) : grid.X(line.x0);
    const int dash = line.dashed ? grid.Length(kDash) : to - from;
    const int period = line.dashed ? dash + grid.Length(kGap) : to - from;
    for (int start = from; start < to; start += period) {
        const int length = std::min(dash, to - start);
        rects.append(across ? QRect(start, at, length, thickness) : QRect(at, start, thickness, length));
    }
}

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
    // Everything the plot covers is painted here, so the window behind need
    // not be painted when only the plot changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void PlotArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At some scales the border's lines leave device pixels of its band
    // uncovered; they show the window's face, as they would behind any
    // frame.  The field then reaches to the border's inner edge.
    painter.fillRect(rect(), palette().color(backgroundRole()));
    drawFrame(&painter);
    const QRect inside = contentsRect();
    painter.translate(inside.topLeft());
    Paint(painter, state_, inside.size());
}

void PlotArea::Paint(QPainter& painter, const PuzzleState& state, QSize size)
{
    painter.save();
    // From here on one unit is one device pixel of the surface painted on,
    // wherever on it the plot lies (a widget is painted into its window).
    const QTransform toDevice = painter.deviceTransform();
    const DeviceGrid grid{toDevice.m11(), toDevice.map(QPointF(0, 0))};
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The field covers every device pixel the inside touches.
    const QRect field = grid.Covering(size);
    painter.setClipRect(field);
    painter.fillRect(field, kField);
    // All the graticule's dashes and lines in one call: drawn one by one,
    // they would cost more than the trace.
    QVarLengthArray<QRect, 512> rects;
    for (const GraticuleLine& line : kGraticuleLines) AddGraticuleLine(grid, line, rects);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGraticule);
    painter.drawRects(rects.constData(), static_cast<int>(rects.size()));
    painter.setBrush(Qt::NoBrush);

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
        if (ClipSegment(ax, ay, bx, by, -kMargin, hiX, hiY)) {
            segments.append(QLineF(grid.Point(ax, ay), grid.Point(bx, by)));
        }
    }
    QPen pen(kTrace, grid.Length(1), Qt::SolidLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawLines(segments.constData(), static_cast<int>(segments.size()));
    painter.restore();
}

}  // namespace kymora

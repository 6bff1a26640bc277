#include "display/plot_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace kymora {
namespace {

// The graticule lies at fixed places, in pixels from the top-left corner of
// the inside; each line covers the pixels from its first to its last one.
struct GraticuleLine {
    int x0, y0, x1, y1;
    bool dashed;
};
constexpr std::array<GraticuleLine, 6> kGraticule{{
    {0, 32, 504, 32, true},
    {0, 64, 512, 64, true},
    {0, 96, 512, 96, false},
    {0, 128, 504, 128, true},
    {0, 160, 504, 160, true},
    {256, 0, 256, 184, false},
}};
// Dashes of four pixels with gaps of two, from the first pixel on.
constexpr int kDash = 4;
constexpr int kGap = 2;

// A margin of a few pixels keeps a segment's end that lies just outside the
// inside from moving; the clip to the field cuts it at the edge.
constexpr double kMargin = 4.0;

// The nearest whole number, halves upwards.
double RoundHalfUp(double v)
{
    const double down = std::floor(v);
    return v - down >= 0.5 ? down + 1.0 : down;
}

// A whole number of device pixels.  Every value here lies well within the
// canvas's few thousand pixels, or is cut to it right after.
int Whole(double v) { return static_cast<int>(v); }

// A buffer of device pixels that rectangles are filled into, in one colour
// at a time, cut off at a clip rectangle [left, right) x [top, bottom).
class Surface {
public:
    Surface(std::uint32_t* pixels, int width, int height) : pixels_(pixels), width_(width), height_(height)
    {
        Unclip();
    }

    void Unclip() { clip_ = {0, 0, width_, height_}; }
    void ClipTo(int left, int top, int right, int bottom)
    {
        clip_ = {std::max(0, left), std::max(0, top), std::min(width_, right), std::min(height_, bottom)};
    }
    void SetColor(std::uint32_t color) { color_ = color; }
    // From now on, each segment widens `rows[x]` to every row it covers in
    // column x.
    void RecordRows(PlotPicture::ColumnSpan* rows) { rows_ = rows; }
    void FillClip() { Rect(clip_.left, clip_.top, clip_.right - clip_.left, clip_.bottom - clip_.top); }

    void Rect(int x, int y, int w, int h)
    {
        const int x0 = std::max(clip_.left, x);
        const int x1 = std::min(clip_.right, x + w);
        const int y0 = std::max(clip_.top, y);
        const int y1 = std::min(clip_.bottom, y + h);
        if (x0 >= x1 || y0 >= y1) return;
        // One row pixel by pixel, the others copied from it: the first
        // paint of a screen fills most of the canvas twice (the face, then
        // the field), and copying a row is quicker than setting its pixels
        // one by one.
        std::uint32_t* const first = pixels_ + Index(x0, y0);
        std::fill(first, first + (x1 - x0), color_);
        const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
        for (int row = y0 + 1; row < y1; ++row) std::memcpy(pixels_ + Index(x0, row), first, rowBytes);
    }

    // Lays the segment from (ax, ay) to (bx, by), in device pixels, down as
    // runs of whole pixels `thickness` thick across its direction: one run
    // per column where the segment runs flatter than 45 degrees, one per
    // row where it runs steeper, each centred on the segment at the pixel's
    // centre.  Each end reaches half the thickness beyond the end point, so
    // that consecutive segments join without a gap.
    void Segment(double ax, double ay, double bx, double by, int thickness)
    {
        const double half = thickness / 2.0;
        const double dx = bx - ax;
        const double dy = by - ay;
        const bool flat = std::fabs(dx) >= std::fabs(dy);
        // Along the major axis (u) and across it (v).
        const double u0 = flat ? ax : ay;
        const double v0 = flat ? ay : ax;
        const double du = flat ? dx : dy;
        const double dv = flat ? dy : dx;
        const double uMin = du < 0.0 ? u0 + du : u0;
        const double uMax = du < 0.0 ? u0 : u0 + du;
        const double slope = du == 0.0 ? 0.0 : dv / du;
        // The columns (rows) the segment covers, cut to the clip.
        const int first = std::max(Whole(std::ceil(uMin - half - 0.5)), flat ? clip_.left : clip_.top);
        const int end = std::min(Whole(std::ceil(uMax + half - 0.5)), flat ? clip_.right : clip_.bottom);
        const int vLo = flat ? clip_.top : clip_.left;
        const int vHi = flat ? clip_.bottom : clip_.right;
        // This loop is most of a paint's work.  Everything it uses is held
        // in locals and written out here, with no helper called: a build
        // for size calls small helpers rather than inlining them, and the
        // pixels written might otherwise be taken to overwrite the members.
        std::uint32_t* const pixels = pixels_;
        const auto width = static_cast<std::size_t>(width_);
        const std::uint32_t color = color_;
        PlotPicture::ColumnSpan* const rows = rows_;
        // Where the segment runs steep, the columns of its run move on
        // only now and then; the rows of each column are widened once a
        // run ends, by all the rows it lasted: the run of columns [runFrom,
        // runTo) lay on rows runStart up to the row before c.
        int runFrom = 0;
        int runTo = 0;
        int runStart = first;
        const auto endRun = [&](int c) {
            for (int v = runFrom; v < runTo; ++v) {
                PlotPicture::ColumnSpan& span = rows[v];
                if (runStart < span.top) span.top = runStart;
                if (c > span.bottom) span.bottom = c;
            }
        };
        const bool steepRows = !flat && rows != nullptr;
        for (int c = first; c < end; ++c) {
            const double centre = c + 0.5;
            const double u = centre < uMin ? uMin : centre > uMax ? uMax : centre;
            const int at = static_cast<int>(std::floor(v0 + (u - u0) * slope - half + 0.5));
            const int from = at > vLo ? at : vLo;
            const int to = at + thickness < vHi ? at + thickness : vHi;
            if (steepRows && (from != runFrom || to != runTo)) {
                endRun(c);
                runFrom = from;
                runTo = to;
                runStart = c;
            }
            if (from >= to) continue;
            const auto k = static_cast<std::size_t>(c);
            if (flat) {
                // A run down column c.
                std::uint32_t* p = pixels + static_cast<std::size_t>(from) * width + k;
                for (int v = from; v < to; ++v, p += width) *p = color;
                if (rows != nullptr) {
                    PlotPicture::ColumnSpan& span = rows[k];
                    if (from < span.top) span.top = from;
                    if (to > span.bottom) span.bottom = to;
                }
            } else {
                // A run along row c.
                std::uint32_t* const row = pixels + k * width;
                for (int v = from; v < to; ++v) row[v] = color;
            }
        }
        if (steepRows) endRun(end);
    }

private:
    struct Clip {
        int left, top, right, bottom;
    };

    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    std::uint32_t* pixels_;
    int width_;
    int height_;
    Clip clip_{};
    std::uint32_t color_ = 0;
    PlotPicture::ColumnSpan* rows_ = nullptr;
};

// Form pixels mapped to device pixels: `ratio` device pixels to the pixel,
// with the form's origin at (ox, oy) in device pixels.
class DeviceGrid {
public:
    DeviceGrid(double ratio, double ox, double oy) : ratio_(ratio), ox_(ox), oy_(oy) {}

    double Px(double x) const { return ox_ + x * ratio_; }
    double Py(double y) const { return oy_ + y * ratio_; }
    int X(double x) const { return Whole(std::floor(Px(x))); }
    int Y(double y) const { return Whole(std::floor(Py(y))); }
    int Length(int pixels) const { return std::max(1, Whole(RoundHalfUp(pixels * ratio_))); }

    // Cuts `surface` to every device pixel an area of width x height pixels
    // at the origin touches.
    void ClipToCovering(Surface& surface, int width, int height) const
    {
        surface.ClipTo(X(0), Y(0), Whole(std::ceil(Px(width))), Whole(std::ceil(Py(height))));
    }

    // A row of the border from x0 to x1 (both included) at row y, covering
    // every device pixel of the row: the two rows of the border fill its
    // band whole, so that no pixel of the window's face shows between the
    // border and the field.
    void BorderRow(Surface& surface, int x0, int x1, int y) const
    {
        const int left = X(x0);
        const int top = Y(y);
        surface.Rect(left, top, X(x1 + 1) - left, std::max(1, Y(y + 1) - top));
    }
    // A column of the border from y0 to y1 (both included) at column x.
    void BorderColumn(Surface& surface, int x, int y0, int y1) const
    {
        const int left = X(x);
        const int top = Y(y0);
        surface.Rect(left, top, std::max(1, X(x + 1) - left), Y(y1 + 1) - top);
    }

    void GraticuleLine(Surface& surface, const GraticuleLine& line) const
    {
        const int thickness = Length(1);
        const bool across = line.y0 == line.y1;
        // The run along the line, in device pixels, from its first pixel to
        // the end of its last one.
        const int from = across ? X(line.x0) : Y(line.y0);
        const int to = across ? X(line.x1 + 1) : Y(line.y1 + 1);
        const int at = across ? Y(line.y0) : X(line.x0);
        const int dash = line.dashed ? Length(kDash) : to - from;
        const int period = line.dashed ? dash + Length(kGap) : to - from;
        for (int start = from; start < to; start += period) {
            const int length = std::min(dash, to - start);
            if (across) {
                surface.Rect(start, at, length, thickness);
            } else {
                surface.Rect(at, start, thickness, length);
            }
        }
    }

private:
    double ratio_;
    double ox_;
    double oy_;
};

// The inside's grid: the form's origin moved in by the border.
DeviceGrid InsideGrid(double ratio) { return DeviceGrid(ratio, kPlotBorder * ratio, kPlotBorder * ratio); }

// The plot's size in form pixels, border included, and its colours in the
// picture's pixel order.
struct Layout {
    int width;
    int height;
    PixelOrder order;

    int InsideWidth() const { return width - 2 * kPlotBorder; }
    int InsideHeight() const { return height - 2 * kPlotBorder; }
    std::uint32_t Pixel(PlotColor color) const { return PixelOf(color, order); }
};

// What stays the same from one trace to the next: the window's face, the
// border, the field and the graticule.
void PaintBackground(Surface& surface, double ratio, const Layout& layout)
{
    surface.Unclip();
    // The window's face shows wherever the picture reaches beyond the
    // border by a fraction of a pixel.
    surface.SetColor(layout.Pixel(kFaceColor));
    surface.FillClip();

    // The sunken border: two lines of shadow along the top and the left,
    // two of light along the bottom and the right, from the outside in.
    const DeviceGrid outer(ratio, 0.0, 0.0);
    const int w = layout.width;
    const int h = layout.height;
    surface.SetColor(layout.Pixel(kShadowColor));
    for (int k = 0; k < kPlotBorder; ++k) {
        outer.BorderRow(surface, 0, w - 2 - k, k);
        outer.BorderColumn(surface, k, 0, h - 2 - k);
    }
    surface.SetColor(layout.Pixel(kLightColor));
    for (int k = 0; k < kPlotBorder; ++k) {
        outer.BorderRow(surface, k, w - 1, h - 1 - k);
        outer.BorderColumn(surface, w - 1 - k, k, h - 1);
    }
    if (layout.InsideWidth() <= 0 || layout.InsideHeight() <= 0) return;

    // The field covers every device pixel the inside touches; everything
    // inside is cut off at its edges.
    const DeviceGrid grid = InsideGrid(ratio);
    grid.ClipToCovering(surface, layout.InsideWidth(), layout.InsideHeight());
    surface.SetColor(layout.Pixel(kFieldColor));
    surface.FillClip();
    surface.SetColor(layout.Pixel(kGraticuleColor));
    for (const GraticuleLine& line : kGraticule) grid.GraticuleLine(surface, line);
}

// Cuts the segment to the box [lo, hiX] x [lo, hiY] (Liang-Barsky).  False
// when nothing of it lies inside.  Most of a steep trace lies far outside
// the plot; dropping it here keeps the rasteriser from walking pixels it
// would only throw away.
bool ClipSegment(std::array<double, 4>& segment, double lo, double hiX, double hiY)
{
    const auto [ax, ay, bx, by] = segment;
    const double dx = bx - ax;
    const double dy = by - ay;
    double t0 = 0.0;
    double t1 = 1.0;
    // The four edges in turn: p is the segment's speed towards the outside,
    // q the room left before it.
    const std::array<double, 4> p{-dx, dx, -dy, dy};
    const std::array<double, 4> q{ax - lo, hiX - ax, ay - lo, hiY - ay};
    for (std::size_t edge = 0; edge < 4; ++edge) {
        if (p[edge] == 0.0) {
            if (!(q[edge] >= 0.0)) return false;
            continue;
        }
        const double r = q[edge] / p[edge];
        if (p[edge] < 0.0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    segment = {ax + t0 * dx, ay + t0 * dy, ax + t1 * dx, ay + t1 * dy};
    return true;
}

// Lays the trace over the background, cut off at the field's edges.
void PaintTrace(Surface& surface, double ratio, const Layout& layout, TracePoint start,
                std::span<const TracePoint> points)
{
    if (layout.InsideWidth() <= 0 || layout.InsideHeight() <= 0) return;
    const DeviceGrid grid = InsideGrid(ratio);
    grid.ClipToCovering(surface, layout.InsideWidth(), layout.InsideHeight());
    const int thickness = grid.Length(1);
    const double hiX = layout.InsideWidth() + kMargin;
    const double hiY = layout.InsideHeight() + kMargin;
    surface.SetColor(layout.Pixel(kTraceColor));
    TracePoint from = start;
    for (const TracePoint& to : points) {
        std::array<double, 4> segment{static_cast<double>(from.x), static_cast<double>(from.y),
                                      static_cast<double>(to.x), static_cast<double>(to.y)};
        from = to;
        // Infinite typed settings leave points without a place; skip them.
        if (!std::all_of(segment.begin(), segment.end(), [](double v) { return std::isfinite(v); })) continue;
        if (!ClipSegment(segment, -kMargin, hiX, hiY)) continue;
        surface.Segment(grid.Px(segment[0]), grid.Py(segment[1]), grid.Px(segment[2]), grid.Py(segment[3]),
                        thickness);
    }
}

// A column the trace does not cover, in a picture `height` rows high.
constexpr PlotPicture::ColumnSpan NoRows(int height) { return {height, 0}; }

// Whether `v` pixels is a side the picture paints.
bool Side(int v) { return v > 0 && v <= kMaxPictureSide; }

}  // namespace

PlotPicture::PlotPicture(PixelOrder order) : order_(order) {}

std::span<const std::uint32_t> PlotPicture::Paint(int width, int height, double ratio, int plotWidth,
                                                  int plotHeight, const Trace& trace)
{
    return Paint(width, height, ratio, plotWidth, plotHeight, trace.start, trace.points);
}

std::span<const std::uint32_t> PlotPicture::Paint(int width, int height, double ratio, int plotWidth,
                                                  int plotHeight, const PuzzleState& state)
{
    if (!Side(plotWidth) || !Side(plotHeight)) return {};
    const Layout layout{plotWidth, plotHeight, order_};
    const auto w = static_cast<float>(std::max(layout.InsideWidth(), 1));
    const auto h = static_cast<float>(std::max(layout.InsideHeight(), 1));
    // Sample t lies about t / 100 of the width right of the left edge (x
    // does not depend on the waves), so the samples past these lie wholly
    // beyond the right edge and its margin, where the clip drops them; two
    // more make sure of it.
    const double across = std::ceil((static_cast<double>(w) + kMargin) / static_cast<double>(w) * SamplesPerWidth);
    const auto count = static_cast<std::size_t>(std::clamp(Whole(across) + 2, 1, TraceSamples));
    std::array<TracePoint, TraceSamples> points;
    ComputeSamples(state, w, h, std::span(points).first(count));
    return Paint(width, height, ratio, plotWidth, plotHeight, TraceStart(h), std::span(points).first(count));
}

std::span<const std::uint32_t> PlotPicture::Paint(int width, int height, double ratio, int plotWidth,
                                                  int plotHeight, TracePoint start,
                                                  std::span<const TracePoint> points)
{
    if (!Side(width) || !Side(height) || !Side(plotWidth) || !Side(plotHeight) || !std::isfinite(ratio) ||
        ratio <= 0.0 || ratio > kMaxPictureSide) {
        return {};
    }
    const Layout layout{plotWidth, plotHeight, order_};
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const auto columns = static_cast<std::size_t>(width);
    if (width != width_ || height != height_ || ratio != ratio_ || plotWidth != plotWidth_ ||
        plotHeight != plotHeight_) {
        // A new screen.  Every pixel is painted, so the buffer is not
        // cleared first.
        background_.reset();
        traceRows_.reset();
        pixels_.reset(new (std::nothrow) std::uint32_t[size]);
        traceRows_.reset(new (std::nothrow) ColumnSpan[columns]);
        if (!pixels_ || !traceRows_) {
            // More than the memory holds: nothing painted, nothing kept.
            pixels_.reset();
            traceRows_.reset();
            width_ = 0;
            height_ = 0;
            ratio_ = 0.0;
            plotWidth_ = 0;
            plotHeight_ = 0;
            return {};
        }
        width_ = width;
        height_ = height;
        ratio_ = ratio;
        plotWidth_ = plotWidth;
        plotHeight_ = plotHeight;
    } else if (!background_) {
        // The background is kept from a screen's second paint on: the first
        // paint, which the player waits for, touches half as much new
        // memory.
        background_.reset(new (std::nothrow) std::uint32_t[size]);
        if (background_) {
            Surface surface(background_.get(), width, height);
            PaintBackground(surface, ratio, layout);
        }
    }
    Surface surface(pixels_.get(), width, height);
    ColumnSpan* const rows = traceRows_.get();
    const bool fresh = !background_;
    if (fresh) {
        // The first paint of a screen, or no room for a background: every
        // pixel painted anew.
        PaintBackground(surface, ratio, layout);
    } else {
        // The background put back where the last trace lay, and only
        // there; a trace that covered much of the picture is cheaper to
        // take away with the whole background.
        std::size_t lastPixels = 0;
        for (std::size_t x = 0; x < columns; ++x) {
            lastPixels += static_cast<std::size_t>(std::max(0, rows[x].bottom - rows[x].top));
        }
        if (4 * lastPixels > size) {
            std::memcpy(pixels_.get(), background_.get(), size * sizeof(std::uint32_t));
        } else {
            std::uint32_t* const to = pixels_.get();
            const std::uint32_t* const from = background_.get();
            for (std::size_t x = 0; x < columns; ++x) {
                const int bottom = rows[x].bottom;
                for (int y = rows[x].top; y < bottom; ++y) {
                    const std::size_t at = static_cast<std::size_t>(y) * columns + x;
                    to[at] = from[at];
                }
            }
        }
    }
    std::fill(rows, rows + columns, NoRows(height));
    surface.RecordRows(rows);
    PaintTrace(surface, ratio, layout, start, points);
    return {pixels_.get(), size};
}

}  // namespace kymora

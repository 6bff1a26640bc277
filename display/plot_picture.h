// The oscilloscope screen as device pixels: the window's face, the sunken
// border, the dark green field, the grey graticule and the bright green
// trace.  Every front-end shows exactly these pixels; none draws a line
// of the plot itself.
//
// Everything is laid down in whole device pixels.  One form pixel is
// `ratio` device pixels.  Every line is as thick as one form pixel scaled
// and rounded, every dash and gap as long as its scaled length rounded, and
// the field covers every device pixel the inside touches, so that the plot
// looks like its one-pixel picture enlarged at any scale, fractional ones
// included.  Nothing is antialiased.
//
// Plain C++, no Qt: the desktop widget wraps the pixels in an image, the
// page puts them on its canvas.

#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>

#include "display/trace.h"
#include "display/plot_size.h"

namespace kymora {

// The largest picture painted, in device pixels on either side, and the
// largest plot in form pixels: far beyond any screen, and small enough that
// a bad size asks for no absurd memory.
inline constexpr int kMaxPictureSide = 16384;

// How a pixel's four bytes lie in memory.
enum class PixelOrder {
    Rgba,    // red, green, blue, alpha: a canvas's ImageData
    Argb32,  // one native 32-bit word 0xAARRGGBB: an image of 32-bit RGB
};

// A colour of the plot, red, green and blue.
struct PlotColor {
    std::uint8_t r, g, b;
};
inline constexpr PlotColor kFaceColor{0xef, 0xef, 0xef};
inline constexpr PlotColor kShadowColor{0x9f, 0x9f, 0x9f};
inline constexpr PlotColor kLightColor{0xff, 0xff, 0xff};
inline constexpr PlotColor kFieldColor{0, 128, 0};
inline constexpr PlotColor kGraticuleColor{128, 128, 128};
inline constexpr PlotColor kTraceColor{0, 255, 0};

// The pixel of `color`, opaque, in `order`.
constexpr std::uint32_t PixelOf(PlotColor color, PixelOrder order)
{
    const std::uint32_t r = color.r;
    const std::uint32_t g = color.g;
    const std::uint32_t b = color.b;
    // Rgba: read as one little-endian word, the bytes R, G, B, A.
    return order == PixelOrder::Rgba ? 0xff000000u | (b << 16) | (g << 8) | r
                                     : 0xff000000u | (r << 16) | (g << 8) | b;
}

// The screen of one plot.  The background (face, border, field and
// graticule) is kept for each size and ratio from their second paint on; a
// new trace at the same size and ratio then puts the background back only
// where the last trace lay and lays the new one over it: on a large window
// that is a third of the work of painting the whole picture.
class PlotPicture {
public:
    explicit PlotPicture(PixelOrder order);

    // Paints the plot of `plotWidth` x `plotHeight` form pixels, border
    // included, on `width` x `height` device pixels at `ratio` device
    // pixels to the form pixel, the plot's top-left corner on the first
    // pixel, with `trace`: points in form pixels of the inside, cut off at
    // the field's edges.  Points that are not finite have no place and the
    // segments to and from them are left out.  Returns the pixels row by
    // row, or an empty span when a size or the ratio is not a real one, or
    // the memory cannot hold the picture.  The pixels stay until the next
    // paint.
    std::span<const std::uint32_t> Paint(int width, int height, double ratio, int plotWidth, int plotHeight,
                                         const Trace& trace);
    // The same with the trace of `state` for the plot's inside, computed
    // only as far as it can show: the pixels are those of ComputeTrace's
    // whole trace, for a fifth of its work.
    std::span<const std::uint32_t> Paint(int width, int height, double ratio, int plotWidth, int plotHeight,
                                         const PuzzleState& state);

    // The rows of one column of pixels that a trace covers, [top, bottom);
    // none when top >= bottom.
    struct ColumnSpan {
        int top, bottom;
    };

private:
    std::span<const std::uint32_t> Paint(int width, int height, double ratio, int plotWidth, int plotHeight,
                                         TracePoint start, std::span<const TracePoint> points);

    PixelOrder order_;
    std::unique_ptr<std::uint32_t[]> background_;
    std::unique_ptr<std::uint32_t[]> pixels_;
    // Per column of the picture, the rows the trace in pixels_ covers.
    std::unique_ptr<ColumnSpan[]> traceRows_;
    int width_ = 0;
    int height_ = 0;
    double ratio_ = 0.0;
    int plotWidth_ = 0;
    int plotHeight_ = 0;
};

}  // namespace kymora

// The web page's oscilloscope screen, laid down pixel by pixel: the sunken
// border, the dark green field, the grey graticule and the bright green
// trace, in the device pixels of the page's canvas.
//
// Everything is drawn in whole device pixels, as the desktop plot paints
// itself.  One form pixel is `ratio` device pixels (CSS pixels per form
// pixel times devicePixelRatio).  Every line is as thick as one form pixel
// scaled and rounded, every dash and gap as long as its scaled length
// rounded, and the field covers every device pixel the inside touches, so
// that the plot looks like its one-pixel picture enlarged at any scale,
// fractional ones included.  Nothing is antialiased.
//
// Plain C++: the page measures its canvas and puts these pixels on it.

#ifndef KYMORA_WEB_PLOT_PIXELS_H
#define KYMORA_WEB_PLOT_PIXELS_H

#include <cstdint>
#include <memory>
#include <span>

#include "flow/form_layout.h"

namespace kymora::web {

// The plot's size on the form, with its 2-pixel border; the trace is
// computed for the inside.
inline constexpr int kPlotOuterWidth = form_layout::kPlotWidth;
inline constexpr int kPlotOuterHeight = form_layout::kPlotHeight;
inline constexpr int kPlotBorder = form_layout::kPlotBorder;
inline constexpr int kPlotInsideWidth = form_layout::kPlotInsideWidth;
inline constexpr int kPlotInsideHeight = form_layout::kPlotInsideHeight;

// The largest canvas painted, in device pixels on either side: far beyond
// any screen, and small enough that a bad size asks for no absurd memory.
inline constexpr int kMaxCanvasSide = 16384;

// Colours as a canvas's pixels hold them: red, green, blue, alpha in memory
// order, read as one little-endian 32-bit word.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xff000000u | (b << 16) | (g << 8) | r;
}
inline constexpr std::uint32_t kFaceColor = Rgb(0xef, 0xef, 0xef);
inline constexpr std::uint32_t kShadowColor = Rgb(0x9f, 0x9f, 0x9f);
inline constexpr std::uint32_t kLightColor = Rgb(0xff, 0xff, 0xff);
inline constexpr std::uint32_t kFieldColor = Rgb(0, 128, 0);
inline constexpr std::uint32_t kGraticuleColor = Rgb(128, 128, 128);
inline constexpr std::uint32_t kTraceColor = Rgb(0, 255, 0);

// The screen of one canvas.  The background (face, border, field and
// graticule) is kept for each size and ratio from their second paint on;
// each trace is then laid over a copy of it.
class PlotPixels {
public:
    // Paints the screen on a canvas of `width` x `height` device pixels, at
    // `ratio` device pixels to the form pixel, with the trace `points`: the
    // start point, then the trace's vertices, x and y in turn, in pixels of
    // the inside.  Points that are not finite have no place and the
    // segments to and from them are left out.  Returns the pixels row by
    // row, or an empty span when the size or the ratio is not a real one,
    // or the memory cannot hold the canvas.
    std::span<const std::uint32_t> Paint(int width, int height, double ratio, std::span<const float> points);

private:
    std::unique_ptr<std::uint32_t[]> background_;
    std::unique_ptr<std::uint32_t[]> pixels_;
    int width_ = 0;
    int height_ = 0;
    double ratio_ = 0.0;
};

}  // namespace kymora::web

#endif

#pragma once

// The plot's size on the form, in form pixels: with its sunken border, and
// the inside, for which the trace is computed.  Every front-end lays its
// plot out with these numbers.

namespace kymora {

inline constexpr int kPlotWidth = 513;
inline constexpr int kPlotHeight = 193;
inline constexpr int kPlotBorder = 2;
inline constexpr int kPlotInsideWidth = kPlotWidth - 2 * kPlotBorder;
inline constexpr int kPlotInsideHeight = kPlotHeight - 2 * kPlotBorder;

// The inside of a plot, in the pixels the trace is computed for.
struct PlotSize {
    float width = static_cast<float>(kPlotInsideWidth);
    float height = static_cast<float>(kPlotInsideHeight);
    friend bool operator==(const PlotSize&, const PlotSize&) = default;
};

}  // namespace kymora

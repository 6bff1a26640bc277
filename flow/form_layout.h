#pragma once

// Where the controls stand on the game's form, in form pixels, and how long
// after the load its timer fires: the same for every front-end.  The page
// is given these numbers by the web module; its stylesheet lays the form
// out with them.

#include "display/plot_size.h"

namespace kymora::form_layout {

// The client area under the menus.
inline constexpr int kClientWidth = 536;
inline constexpr int kClientHeight = 311;

// The plot, with its sunken border, is kPlotWidth x kPlotHeight
// (display/plot_size.h); the trace is computed for the inside.
inline constexpr int kPlotLeft = 8;
inline constexpr int kPlotTop = 16;
using kymora::kPlotBorder;
using kymora::kPlotHeight;
using kymora::kPlotInsideHeight;
using kymora::kPlotInsideWidth;
using kymora::kPlotWidth;

// Wave i's controls stand in column i, kColumnPitch pixels from the one
// before: its setting box in the upper row, its hidden period's box under it,
// and its arrows to the right of the setting box, the up arrow on top.
inline constexpr int kColumnPitch = 80;
inline constexpr int kBoxLeft = 8;
inline constexpr int kBoxWidth = 49;
inline constexpr int kBoxHeight = 33;
inline constexpr int kSettingTop = 224;
inline constexpr int kSolutionTop = 264;
inline constexpr int kArrowLeft = 56;
inline constexpr int kArrowSize = 17;
inline constexpr int kUpTop = 224;
inline constexpr int kDownTop = 240;

// The form's one-shot timer.
inline constexpr int kTimer1IntervalMs = 100;

}  // namespace kymora::form_layout

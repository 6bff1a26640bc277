#pragma once

#include <memory>

#include "display/plot_picture.h"
#include "model/puzzle_state.h"
#include "ui/plot_area.h"

namespace kymora {

// The plot's picture of `state` as it stands at each paint, painted as the
// game's flow paints its own game's (GameFlow::Picture, for a plot laid
// out at the size its trace is computed for).  `state` must outlive it.
inline PlotArea::Picture PictureOf(const PuzzleState& state)
{
    return [&state, picture = std::make_shared<PlotPicture>(PixelOrder::Argb32)](int width, int height, double ratio,
                                                                               int plotWidth, int plotHeight) {
        return picture->Paint(width, height, ratio, plotWidth, plotHeight, state);
    };
}

}  // namespace kymora

#pragma once

#include <QWidget>

#include "display/plot_picture.h"
#include "model/puzzle_state.h"

class QPainter;

namespace kymora {

// The oscilloscope screen: the plot's picture (display/plot_picture.h) of
// the state it watches, put on the screen in the window's device pixels.
// The widget draws nothing of its own, not even its sunken border.
//
// The plot keeps no picture of the trace: every paint computes the trace
// afresh from the state and the size of its inside.
class PlotArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBorder = kPlotBorder;

    PlotArea(const PuzzleState& state, QWidget* parent);

    // Puts the picture of a plot of `size` form pixels, border included,
    // with the trace of `state`, on `painter`'s device with the plot's
    // top-left corner at the painter's origin, laid on whole device pixels.
    static void Paint(QPainter& painter, PlotPicture& picture, const PuzzleState& state, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PuzzleState& state_;
    PlotPicture picture_{PixelOrder::Argb32};
};

}  // namespace kymora

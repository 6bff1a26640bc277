#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>

#include "flow/game_flow.h"

class QPainter;

namespace kymora {

// The oscilloscope screen: the plot's picture, as the game's flow gives it
// (GameFlow::Picture), put on the screen in the window's device pixels.
// The widget draws nothing of its own, not even its sunken border, and
// keeps no picture: every paint asks for the picture afresh.
//
// A click on the plot, or Space or Return while it has the focus, presses
// it.
class PlotArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBorder = kPlotBorder;
    // The picture of a plot of `plotWidth` x `plotHeight` form pixels on
    // `width` x `height` device pixels at `ratio` device pixels to the form
    // pixel, as GameFlow::Picture gives it.
    using Picture = std::function<std::span<const std::uint32_t>(int width, int height, double ratio, int plotWidth,
                                                                 int plotHeight)>;

    PlotArea(Picture picture, QWidget* parent);

    // Puts `picture` of a plot of `size` form pixels on `painter`'s device
    // with the plot's top-left corner at the painter's origin, laid on whole
    // device pixels.
    static void Paint(QPainter& painter, const Picture& picture, QSize size);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Picture picture_;
};

}  // namespace kymora

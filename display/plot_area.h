#pragma once

#include <QFrame>

#include "model/puzzle_state.h"

class QPainter;

namespace kymora {

// The oscilloscope screen: a dark green field behind a sunken border, a
// fixed grey graticule, and the difference trace in bright green.
//
// The plot keeps no picture of the trace: every paint computes the trace
// afresh from the state it watches and the size of its inside.
class PlotArea : public QFrame {
    Q_OBJECT

public:
    static constexpr int kBorder = 2;

    PlotArea(const PuzzleState& state, QWidget* parent);

    // Paints the field, the graticule and the trace of `state` into a plot
    // whose inside is `size` logical pixels, with the origin at the
    // painter's current origin.  Everything is cut off at the inside's edges.
    static void Paint(QPainter& painter, const PuzzleState& state, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PuzzleState& state_;
};

}  // namespace kymora

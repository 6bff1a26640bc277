#include "ui/window_placement.h"

#include <algorithm>

namespace kymora {
namespace {

// One axis of the placement: the owner's span, the window's length and the
// range of starts that keep the window on the screen (`last` may lie before
// `first` when the window is longer than the screen).
struct Axis {
    int ownerStart;
    int ownerLength;
    int length;
    int first;
    int last;

    // The nearest start on the screen to `start`; the first wins when none
    // keeps the whole window on it.
    int OnScreen(int start) const { return std::max(first, std::min(start, last)); }

    // How much of the owner a window starting at `start` covers along this axis.
    int Covered(int start) const
    {
        return std::max(0, std::min(start + length, ownerStart + ownerLength) - std::max(start, ownerStart));
    }

    // The start after the owner or before it, whichever covers less of the
    // owner once kept on the screen; after it on a tie.
    int LeastCovering() const
    {
        const int after = OnScreen(ownerStart + ownerLength);
        const int before = OnScreen(ownerStart - length);
        return Covered(before) < Covered(after) ? before : after;
    }

    int Aligned() const { return OnScreen(ownerStart); }
};

}  // namespace

QPoint PlaceBeside(const QRect& owner, const QSize& frameSize, const QRect& available)
{
    const Axis horizontal{owner.x(), owner.width(), frameSize.width(), available.x(),
                          available.x() + available.width() - frameSize.width()};
    const Axis vertical{owner.y(), owner.height(), frameSize.height(), available.y(),
                        available.y() + available.height() - frameSize.height()};

    const int x = horizontal.LeastCovering();
    if (horizontal.Covered(x) == 0) {
        return {x, vertical.Aligned()};
    }
    const int y = vertical.LeastCovering();
    if (vertical.Covered(y) == 0) {
        return {horizontal.Aligned(), y};
    }
    // Covered along both axes: the corner covers least, since the covered
    // area is the product of the two.
    return {x, y};
}

bool CanPlaceWindows(const QString& platformName)
{
    // Qt's Wayland plugins are "wayland", "wayland-egl" and others of that stem.
    return !platformName.startsWith(QLatin1String("wayland"));
}

}  // namespace kymora

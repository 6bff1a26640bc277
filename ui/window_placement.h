#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace kymora {

// Where the top-left corner of a window's frame of `frameSize` goes so that
// the window stands beside `owner` (the frame of another window) and wholly
// inside `available` (the part of the screen that panels leave free):
//
// - to the right of `owner` when it fits there, then to its left, then
//   below it, then above it; beside it, the two tops line up as far as the
//   screen allows, above or below it the two left edges do;
// - where it fits nowhere without covering `owner`, pushed into whichever
//   corner of the screen covers the least of it.
//
// A window larger than `available` keeps its top-left corner on it, so that
// its title bar stays within reach.
QPoint PlaceBeside(const QRect& owner, const QSize& frameSize, const QRect& available);

// Whether a program can place its windows on the platform Qt names
// `platformName` (QGuiApplication::platformName()).  On Wayland it cannot:
// the compositor places every window and tells no program where any of
// them stands, its own included.
bool CanPlaceWindows(const QString& platformName);

}  // namespace kymora

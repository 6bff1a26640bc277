#include "ui/plot_area.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <utility>

namespace kymora {
namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

PlotArea::PlotArea(Picture picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture))
{
    // The inside, where the trace is, lies within the border.
    setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    // Everything the plot covers is painted here, so the window behind need
    // not be painted when only the plot changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void PlotArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, picture_, size());
}

void PlotArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit pressed();
}

void PlotArea::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!press || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return QWidget::keyPressEvent(event);
    // Held down, the key presses once.
    if (!event->isAutoRepeat()) emit pressed();
}

void PlotArea::Paint(QPainter& painter, const Picture& picture, QSize size)
{
    // The device pixels the plot covers, its corners rounded to the nearest
    // whole pixel, as the page lays its canvas; one form pixel is `ratio`
    // of them.  A widget may start part way into a device pixel of its
    // window at a fractional scale.
    const QTransform toDevice = painter.deviceTransform();
    const double ratio = toDevice.m11();
    const QPointF topLeft = toDevice.map(QPointF(0, 0));
    const QPointF bottomRight = toDevice.map(QPointF(size.width(), size.height()));
    const int left = Round(topLeft.x());
    const int top = Round(topLeft.y());
    const int width = Round(bottomRight.x()) - left;
    const int height = Round(bottomRight.y()) - top;

    const auto pixels = picture(width, height, ratio, size.width(), size.height());
    if (pixels.empty()) return;
    // The picture's own pixels, one for each device pixel: no copy, no
    // scaling.
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height,
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
    painter.save();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.drawImage(QPoint(left, top), image);
    painter.restore();
}

}  // namespace kymora

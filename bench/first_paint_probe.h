#pragma once

// For start-up measurements (bench/run_all.sh), in the benchmark builds of
// the game and of the empty window only: with
// KYMORA_EXIT_AFTER_FIRST_PAINT=1 in the environment the program ends the
// moment its window has painted and shown its first frame, so that the time
// from launch to exit is the time to the first frame.  Without the variable
// this does nothing.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdlib>

namespace kymora {

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !armed_) {
            // A window paints all its widgets in one pass and then puts the
            // frame on screen; a zero timer runs only once that pass is over.
            // Leave at once, without tearing down, so that shutting down
            // counts for nothing.
            armed_ = true;
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool armed_ = false;
};

// Call after the QApplication exists and before the window is shown.
inline void ExitAfterFirstPaintIfAsked()
{
    if (qEnvironmentVariableIntValue("KYMORA_EXIT_AFTER_FIRST_PAINT") != 1) return;
    QApplication::instance()->installEventFilter(new FirstPaintProbe(QApplication::instance()));
}

}  // namespace kymora

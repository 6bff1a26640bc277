#pragma once

#include <QString>
#include <QWidget>

namespace kymora {

// A notice for screen readers: an invisible, zero-sized part of the window
// whose accessible role is a notification (see InstallAccessibleRoles).  Announce() gives it a text and
// tells assistive technology that it has appeared, which screen readers
// speak at once, wherever the focus is.  Nothing changes on the screen.
//
// A description change of the focused control would be the natural way to
// say that the trace changed, but the AT-SPI bridge of Qt 6.4 sends such a
// change without its new text, and the screen reader then says nothing.
class TraceNotice : public QWidget {
    Q_OBJECT

public:
    explicit TraceNotice(QWidget* parent);

    // Speaks `text` through any screen reader listening.
    void Announce(const QString& text);

signals:
    // Emitted by every announcement, so that a test can hear it without a
    // screen reader.
    void announced(const QString& text);
};

}  // namespace kymora

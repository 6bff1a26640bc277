#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace kymora {

class HelpViewer;

// The main window's help component.  The caller sets HelpFile and
// HelpCommand and calls ShowHelp, which hands both to the game's help viewer
// and returns at once; the viewer then runs on its own.
class CommonDialog : public QObject {
    Q_OBJECT

public:
    // Opens the help file at its contents topic.
    static constexpr int HelpContents = 3;

    explicit CommonDialog(QObject* parent = nullptr);
    ~CommonDialog() override;

    QString HelpFile;     // a bare file name, looked up by the viewer
    int HelpCommand = 0;  // 0: none given

    // Passes HelpFile and HelpCommand to the help viewer without waiting for
    // it.  Checks nothing and reports nothing: a missing file is the viewer's
    // to report.  A command the viewer does not know does nothing.  A new
    // viewer window opens beside the window of the parent widget, if any.
    void ShowHelp();

    // The viewer window, once ShowHelp has opened it and while it is open.
    HelpViewer* Viewer() const;

private:
    QPointer<HelpViewer> viewer_;
};

}  // namespace kymora

#include "ui/common_dialog.h"

#include <QCoreApplication>

#include "ui/help_viewer.h"

namespace kymora {

CommonDialog::CommonDialog(QObject* parent) : QObject(parent) {}

CommonDialog::~CommonDialog()
{
    // The viewer is a window of its own, not a child of the game's window,
    // so it has to be taken down here when the game ends.
    delete viewer_.data();
}

HelpViewer* CommonDialog::Viewer() const
{
    return viewer_.data();
}

void CommonDialog::ShowHelp()
{
    if (HelpCommand != HelpContents) {
        return;
    }
    if (viewer_.isNull()) {
        viewer_ = new HelpViewer();
    }
    viewer_->ShowContents(HelpFile, QCoreApplication::applicationDirPath());
}

}  // namespace kymora

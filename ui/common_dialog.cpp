#include "ui/common_dialog.h"

#include <QCoreApplication>
#include <QWidget>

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
        // Only a new window is placed: one the player has moved stays put.
        if (const auto* owner = qobject_cast<const QWidget*>(parent())) {
            viewer_->StandBeside(*owner->window());
        }
    }
    viewer_->ShowContents(HelpFile, QCoreApplication::applicationDirPath());
}

}  // namespace kymora

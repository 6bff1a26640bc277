#pragma once

#include <QDialog>

class QLabel;

namespace kymora {

// The About box: six lines of fixed text in three groups (version and
// author, where comments go, where more games are found).  It has no buttons
// and nothing in it takes the focus; the player closes it from its frame.
class AboutKymora : public QDialog {
    Q_OBJECT

public:
    // Builds the box with its labels.  The box has no owner window and is
    // application modal: while it is open no other window takes input.
    AboutKymora();
    ~AboutKymora() override;

    // Creates a fresh box, shows it and returns when the player has closed
    // it; the box is destroyed on return.
    static void ShowModal();

    QLabel* Label1 = nullptr;  // author
    QLabel* Label2 = nullptr;  // name and version
    QLabel* Label3 = nullptr;  // e-mail address
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;  // web address
};

}  // namespace kymora

#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <vector>

#include "flow/form_commands.h"
#include "flow/game_flow.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kymora {

class CommonDialog;
class PlotArea;
class TraceNotice;

// The game's one working window.  Its members are the controls, named as on
// the form, and the game's flow.  Each control event goes to the flow, and
// the window shows each update the flow returns as it is told: only what
// changed is touched.  The window keeps nothing of the game and never reads
// its controls back.
class Mainform : public QMainWindow {
    Q_OBJECT

public:
    explicit Mainform(QWidget* parent = nullptr);
    ~Mainform() override;

    // The game's flow, which owns the game.
    const GameFlow& Flow() const { return flow_; }
    // Where the game's announcements are spoken to screen readers.
    const TraceNotice* Notice() const { return traceNotice_; }

    // Controls, by their names on the form.
    PlotArea* Picture1 = nullptr;
    std::array<QLineEdit*, kPeriodBoxes> period{};  // 0-5 settings, 6-11 hidden periods
    std::array<QPushButton*, kMaxWaves> Up{};
    std::array<QPushButton*, kMaxWaves> Down{};
    QTimer* Timer1 = nullptr;
    CommonDialog* CommonDialog1 = nullptr;
    // The menus and their items, separators included, are built from the
    // command table and named as its rows are ("GAmeMenu", "dash1").

signals:
    // Emitted by every redraw the flow asks for, so that a test can tell a
    // redraw from none.
    void graphDrawn();

protected:
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    QWidget* Widget(form_commands::Control control) const;
    // Shows what the flow says changed, and does what it asks.
    void Show(const FormUpdate& update);

    GameFlow flow_;
    std::vector<QAction*> items_;  // in the order of the table's items
    TraceNotice* traceNotice_ = nullptr;
    // The game is writing a box: its text change is the game's own.
    bool writing_ = false;
    // Words to say once the window is shown and active: the load's.
    QString unsaid_;
};

}  // namespace kymora

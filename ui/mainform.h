#pragma once

#include <QMainWindow>
#include <array>
#include <string_view>
#include <vector>

#include "flow/game_flow.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace kymora {

class CommonDialog;
class PlotArea;
class TraceNotice;

// The game's one working window.  Its members are the controls, named as on
// the form, and the game's flow, which owns the puzzle and the form.  Each
// control event goes to the flow, and the window shows what the flow
// returns; it never decides anything of the game itself.
class Mainform : public QMainWindow {
    Q_OBJECT

public:
    explicit Mainform(QWidget* parent = nullptr);
    ~Mainform() override;

    const PuzzleState& State() const { return flow_.State(); }
    // Where the game's announcements are spoken to screen readers.
    const TraceNotice* Notice() const { return traceNotice_; }

    // Controls, by their names on the form.
    PlotArea* Picture1 = nullptr;
    std::array<QLineEdit*, kPeriodBoxes> period{};  // 0-5 settings, 6-11 hidden periods
    std::array<QPushButton*, kMaxWaves> Up{};
    std::array<QPushButton*, kMaxWaves> Down{};
    QTimer* Timer1 = nullptr;
    CommonDialog* CommonDialog1 = nullptr;
    // The menus and their items, separators included, built from the
    // command table and found by their names ("GAmeMenu", "dash1").
    QMenu* Menu(std::string_view name) const;
    QAction* Item(std::string_view name) const;

signals:
    // Emitted by every redraw the flow asks for, so that a test can tell a
    // redraw from none.
    void graphDrawn();

private:
    void CreateControls();
    void CreateMenus();
    // Shows what the flow says the form now is.
    void Show(const FormUpdate& update);
    void StartHelp();
    void ShowAbout();

    GameFlow flow_;
    // What the window shows, as the flow last said it.
    FormState shown_;
    std::vector<QMenu*> menus_;  // in the order of the table's menus
    std::vector<QAction*> items_;  // in the order of the table's items
    TraceNotice* traceNotice_ = nullptr;
};

}  // namespace kymora

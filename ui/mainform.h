#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/puzzle_state.h"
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
// the form, and the game's flow, which owns the puzzle.  Each control event
// goes to the flow's handler of the same name, and the flow brings the
// controls up to date through the FormControls this window implements.
class Mainform : public QMainWindow, private FormControls {
    Q_OBJECT

public:
    explicit Mainform(QWidget* parent = nullptr);
    ~Mainform() override;

    const PuzzleState& State() const { return flow_.State(); }
    // Where the game's announcements are spoken to screen readers.
    const TraceNotice* Notice() const { return traceNotice_; }

    // Controls, by their names on the form.
    PlotArea* Picture1 = nullptr;
    std::array<QLineEdit*, 12> period{};  // 0-5 settings, 6-11 hidden periods
    std::array<QPushButton*, 6> Up{};
    std::array<QPushButton*, 6> Down{};
    QTimer* Timer1 = nullptr;
    CommonDialog* CommonDialog1 = nullptr;

    QMenu* GAmeMenu = nullptr;
    QAction* NewGameMenu = nullptr;
    QAction* ShowSolutionMenu = nullptr;
    QAction* dash1 = nullptr;
    QAction* ExitMenu = nullptr;
    QMenu* OptionsMenu = nullptr;
    QAction* AddWaveMenu = nullptr;
    QAction* RemoveWaveMenu = nullptr;
    QAction* dash2 = nullptr;
    QAction* HighFidelityMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* StartHelpMenu = nullptr;
    QAction* dash3 = nullptr;
    QAction* AboutMenu = nullptr;

signals:
    // Emitted by every DrawGraph a command asks for, so that a test can tell
    // a redraw from none.
    void graphDrawn();

private:
    void CreateControls();
    void CreateMenus();

    // The help and the About box belong to this window; every other control
    // event goes straight to the game's flow.
    void StartHelpMenu_Click();
    void AboutMenu_Click();

    // FormControls: what the flow does to this window's controls.
    std::string BoxText(int i) const override;
    void SetBoxText(int i, const std::string& text) override;
    void SetBoxVisible(int i, bool visible) override;
    void SetBoxEnabled(int i, bool enabled) override;
    void SetArrowsVisible(int i, bool visible) override;
    bool MenuEnabled(MenuItem item) const override;
    void SetMenuEnabled(MenuItem item, bool enabled) override;
    void SetMenuChecked(MenuItem item, bool checked) override;
    PlotSize PlotInside() const override;
    void DescribePlot(const std::string& text) override;
    void Announce(const std::string& text) override;
    void RepaintPlot() override;
    void DisableTimer() override;
    void CloseForm() override;
    QAction* Item(MenuItem item) const;

    // Runs one of the flow's handlers.  The boxes and arrows it shows and
    // hides take their last state once it has finished, and only then is
    // what it did announced: a control hidden and shown again within one
    // command (every new game lays the waves' controls out afresh) keeps the
    // focus, and one that stays hidden hands the focus on, as the toolkit
    // does, before the player hears what the command did.
    void Run(const std::function<void()>& handler);
    void ShowPending();

    int running_ = 0;
    std::array<std::optional<bool>, kPeriodBoxes> boxShown_;
    std::array<std::optional<bool>, kMaxWaves> arrowsShown_;
    std::vector<std::string> announcements_;

    GameFlow flow_{*this};
    TraceNotice* traceNotice_ = nullptr;
};

}  // namespace kymora

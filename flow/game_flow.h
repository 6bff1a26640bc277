#pragma once

#include <functional>
#include <string>

#include "model/puzzle_state.h"

namespace kymora {

// Setting boxes: period(0) to period(5) hold the player's settings,
// period(6) to period(11) the hidden periods once Show Solution reveals them.
inline constexpr int kPeriodBoxes = 12;
inline constexpr int kFirstSolutionBox = 6;

// The menu items whose state the game sets.
enum class MenuItem { AddWave, RemoveWave, HighFidelity };

// The inside of the plot, in the pixels the trace is computed for.
struct PlotSize {
    float width = 0.0f;
    float height = 0.0f;
};

// What the game does to a front-end's controls.  A front-end (the Qt window,
// the web page) implements it and does only what it is told; every decision
// is GameFlow's.
class FormControls {
public:
    virtual ~FormControls() = default;

    // The text setting box i (0 to 11) holds.
    virtual std::string BoxText(int i) const = 0;
    // Writes setting box i.  When the text differs from what the box holds,
    // the front-end calls GameFlow::period_Change(i) before returning, as a
    // toolkit raises a change notification inside the write.
    virtual void SetBoxText(int i, const std::string& text) = 0;
    virtual void SetBoxVisible(int i, bool visible) = 0;
    virtual void SetBoxEnabled(int i, bool enabled) = 0;
    // Shows or hides both arrows of wave i (0 to 5).
    virtual void SetArrowsVisible(int i, bool visible) = 0;

    virtual bool MenuEnabled(MenuItem item) const = 0;
    virtual void SetMenuEnabled(MenuItem item, bool enabled) = 0;
    virtual void SetMenuChecked(MenuItem item, bool checked) = 0;

    virtual PlotSize PlotInside() const = 0;
    // The trace in words has changed: the plot's description becomes `text`.
    // A description is read when the player comes to the plot; it is not
    // spoken by itself.
    virtual void DescribePlot(const std::string& text) = 0;
    // Speaks `text` to assistive technology once, wherever the focus is:
    // what a command did, in words.  Each call is one message, to be spoken
    // even when it says what the last one said.
    virtual void Announce(const std::string& text) = 0;
    // The plot draws the trace of the current state afresh (at its next paint).
    virtual void RepaintPlot() = 0;

    virtual void DisableTimer() = 0;
    virtual void CloseForm() = 0;
};

// The game's command flow, the same for every front-end: the load sequence,
// one handler per control event, named by control and event, and the two
// window methods.  It owns the puzzle and brings the controls up to date
// through FormControls.
class GameFlow {
public:
    explicit GameFlow(FormControls& form) : form_(form) {}
    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

    const PuzzleState& State() const { return state_; }
    // The trace in words as last drawn; empty before the first DrawGraph.
    const std::string& Description() const { return description_; }
    // What the last command announced; empty before the first.
    const std::string& Announcement() const { return announcement_; }

    // The load sequence, with the generator seeded from the clock; the second
    // form draws new games from `draw` instead, which must yield values in
    // [0, 1), for a front-end under test.
    void Form_Load();
    void Form_Load(std::function<float()> draw);

    void Timer1_Timer();
    void NewGameMenu_Click();
    void ShowSolutionMenu_Click();
    void ExitMenu_Click();
    void AddWaveMenu_Click();
    void RemoveWaveMenu_Click();
    void HighFidelityMenu_Click();
    void Up_Click(int index);
    void Down_Click(int index);
    // The change handler of setting box `index`, raised by typing and by
    // every write of the game into the box.
    void period_Change(int index);

    // Has the plot draw the trace of the current state and puts it into words.
    void DrawGraph();
    // Shows one setting box and one pair of arrows per wave in play.
    void SetPeriodLabels();

private:
    void LoadSequence();
    void NewGame();
    void NewGameCommand();
    void WriteSetting(int index);
    void Announce(std::string text);
    std::string GameInWords() const;

    FormControls& form_;
    PuzzleState state_;
    std::function<float()> draw_;
    std::string description_;
    std::string announcement_;
    // Set while the game writes a setting box, whose change is then part of
    // the command that writes it and is not announced on its own.
    bool writing_ = false;
};

}  // namespace kymora

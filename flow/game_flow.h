#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "display/plot_size.h"
#include "flow/form_state.h"
#include "model/puzzle_state.h"

namespace kymora {

// The game's command flow, the same for every front-end.  It owns the
// puzzle and the form: a front-end hands it one event at a time, gets back
// what the form now shows (FormUpdate), and shows it.  The flow never asks
// a front-end what it shows.
//
// Inside, the flow runs the load sequence and one handler per control
// event, named by control and event, as a windowing toolkit would call
// them.  A write of the game into a setting box raises that box's change
// handler at once, inside the write, as a toolkit's box does.
class GameFlow {
public:
    // A flow for a plot whose inside is `inside` pixels.
    explicit GameFlow(PlotSize inside = {});
    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

    // --- Events from a front-end -----------------------------------------------
    // The load sequence, with the generator seeded from the clock; the second
    // form draws new games from `draw` instead, which must yield values in
    // [0, 1), for a front-end under test.
    FormUpdate Load();
    FormUpdate Load(std::function<float()> draw);
    // The player chose row `row` of the command table; a row that is no
    // command, or one that is disabled, does nothing.
    FormUpdate Menu(std::size_t row);
    // The same by the item's control name ("NewGameMenu").
    FormUpdate Menu(std::string_view name);
    // An arrow of wave `wave` (0 to 5) was pressed; other waves do nothing.
    FormUpdate Up(int wave);
    FormUpdate Down(int wave);
    // Setting box `box` now holds `text`, as the player typed it.  Only the
    // player's own changes are reported: the game's writes happen in here.
    FormUpdate Typed(int box, std::string text);
    FormUpdate Timer();
    // The window was repainted, or the plot's inside took a new size.
    FormUpdate Repaint();
    FormUpdate Resize(PlotSize inside);

    const FormState& Form() const { return form_; }
    const PuzzleState& State() const { return state_; }
    PlotSize Plot() const { return plot_; }

    // --- The handlers, which the command table and the events run ------------
    void Form_Load();
    void Timer1_Timer();
    void NewGameMenu_Click();
    void ShowSolutionMenu_Click();
    void ExitMenu_Click();
    void AddWaveMenu_Click();
    void RemoveWaveMenu_Click();
    void HighFidelityMenu_Click();
    void StartHelpMenu_Click();
    void AboutMenu_Click();
    void Up_Click(int index);
    void Down_Click(int index);
    // The change handler of setting box `index`, raised by typing and by
    // every write of the game into the box.
    void period_Change(int index);

    // Draws the trace of the current state afresh and puts it into words.
    void DrawGraph();
    // Shows one setting box and one pair of arrows per wave in play.
    void SetPeriodLabels();

private:
    // Runs one event's handlers and says what the front-end is to show.
    template <typename Handler>
    FormUpdate Run(Handler handler);
    void NewGame();
    void NewGameCommand();
    void ArrowPressed(int index, float (PuzzleState::*step)(int));
    void WriteSetting(int index);
    void SetBoxText(int index, std::string text);
    ItemShown& Item(std::size_t row);
    void Announce(std::string text);
    std::string GameInWords() const;

    PuzzleState state_;
    FormState form_;
    PlotSize plot_;
    std::function<float()> draw_;
    // What the event in hand asks of the front-end, besides the form.
    bool redraw_ = false;
    Opens open_ = Opens::Nothing;
    // Set while the game writes a setting box, whose change is then part of
    // the command that writes it and is not announced on its own.
    bool writing_ = false;
};

}  // namespace kymora

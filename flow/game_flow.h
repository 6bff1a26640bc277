#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "display/plot_picture.h"
#include "display/plot_size.h"
#include "flow/form_state.h"
#include "model/puzzle_state.h"

namespace kymora {

namespace form_commands {
struct CommandTable;
}

// The game's command flow, the same for every front-end.  It owns the game:
// the puzzle and the texts its boxes hold.  A front-end hands it one event
// at a time and gets back one FormUpdate: the form as the game's state now
// derives it (View), what changed since the last update, and what to do
// besides (words to say, a window to open, where the focus goes).  The plot's
// picture comes from here too.  The flow never asks a front-end anything.
//
// Each event runs one handler.  No handler runs inside another's write: a
// text the game writes into a box is the text, and the setting is what that
// text reads back as, in the same step.
class GameFlow {
public:
    // A flow for a plot whose inside is `inside` pixels, whose picture is
    // given in `order`.
    explicit GameFlow(PlotSize inside = {}, PixelOrder order = PixelOrder::Argb32);
    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

    // --- Events from a front-end -----------------------------------------------
    // The load sequence, with the generator seeded from the clock; the second
    // form draws new games from `draw` instead, which must yield values in
    // [0, 1).  A load starts the form afresh: its update changes everything
    // and puts the focus on the plot.
    FormUpdate Load();
    FormUpdate Load(std::function<float()> draw);
    // The player chose row `row` of the command table; a row that is no
    // command, or one that is disabled, does nothing.
    FormUpdate Menu(std::size_t row);
    // The same by the item's control name ("NewGameMenu").
    FormUpdate Menu(std::string_view name);
    // An arrow of wave `wave` (0 to 5) was pressed, once; other waves do
    // nothing.
    FormUpdate Up(int wave);
    FormUpdate Down(int wave);
    // Setting box `box` now holds `text`, which the player put there by any
    // means but the game's own write.
    FormUpdate Typed(int box, std::string text);
    FormUpdate Timer();
    // The player pressed the plot: it says the trace again.
    FormUpdate PlotPressed();
    // The window was repainted, or the plot's inside took a new size.
    FormUpdate Repaint();
    FormUpdate Resize(PlotSize inside);
    // The focus came to `control`; nothing changes on the form, but a later
    // update that hides or disables it says where the focus goes instead.
    void Focused(form_commands::Control control);

    // The plot's picture of the game as it is: `width` x `height` device
    // pixels at `ratio` device pixels to the form pixel, for a plot of
    // `plotWidth` x `plotHeight` form pixels, border included (see
    // PlotPicture::Paint).  Empty when a size is not a real one.  The pixels
    // stay until the next call.
    std::span<const std::uint32_t> Picture(int width, int height, double ratio, int plotWidth = kPlotWidth,
                                           int plotHeight = kPlotHeight);

    // The form as the last update left it.
    const FormState& Form() const { return shown_; }
    // The game itself, for tests.
    const PuzzleState& State() const { return state_; }
    PlotSize Plot() const { return plot_; }

private:
    friend struct form_commands::CommandTable;

    // Runs one event's handler, then derives the form and what changed.
    template <typename Handler>
    FormUpdate Run(Handler handler);
    // The form, from the game's state alone.
    FormState View() const;

    // --- The handlers, by control and event; the command table names them ---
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
    void period_Change(int index, std::string text);
    void Picture1_Click();

    // The trace changed: describe it afresh and have it drawn.
    void DrawGraph();
    void NewGame();
    void ArrowPressed(int index, float (PuzzleState::*step)(int));
    std::string GameInWords() const;

    // The game's state: the puzzle, each box's text, and the form's own.
    PuzzleState state_;
    std::array<std::string, kPeriodBoxes> text_{};
    bool solutionShown_ = false;
    bool timerEnabled_ = true;
    bool closed_ = false;
    std::string description_;
    PlotSize plot_;
    std::function<float()> draw_;

    // What the last update showed, and where the focus is.
    FormState shown_;
    std::optional<form_commands::Control> focus_;
    PlotPicture picture_;

    // What the event in hand asks of the front-end, besides the form.
    bool redraw_ = false;
    std::string announce_;
    Opens open_ = Opens::Nothing;
};

}  // namespace kymora

#include "flow/game_flow.h"

#include <cstddef>
#include <utility>

#include "display/trace_description.h"
#include "flow/form_commands.h"
#include "flow/form_texts.h"
#include "model/number_text.h"

namespace kymora {
namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// A number as the boxes show it, said without the box's leading space.
std::string Said(float v)
{
    std::string text = FormatNumber(v);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

}  // namespace

GameFlow::GameFlow(PlotSize inside) : plot_(inside) { form_.items.resize(form_commands::kItemCount); }

// --- Events ---------------------------------------------------------------------

template <typename Handler>
FormUpdate GameFlow::Run(Handler handler)
{
    redraw_ = false;
    open_ = Opens::Nothing;
    // A closed form takes no more events.
    if (!form_.closed) handler();
    return {form_, std::exchange(redraw_, false), std::exchange(open_, Opens::Nothing)};
}

FormUpdate GameFlow::Load() { return Load(nullptr); }

// A load starts from the form as it is before its first load, so that a
// page loaded anew starts afresh; only the count of announcements goes on.
FormUpdate GameFlow::Load(std::function<float()> draw)
{
    draw_ = std::move(draw);
    const unsigned announcements = form_.announcements;
    form_ = FormState{};
    form_.items.resize(form_commands::kItemCount);
    form_.announcements = announcements;
    return Run([this] { Form_Load(); });
}

FormUpdate GameFlow::Menu(std::size_t row)
{
    return Run([this, row] {
        if (row >= form_commands::kItemCount || !form_.items[row].enabled) return;
        if (const auto handler = form_commands::kItems[row].handler) (this->*handler)();
    });
}

FormUpdate GameFlow::Menu(std::string_view name) { return Menu(form_commands::RowOf(name)); }

FormUpdate GameFlow::Up(int wave)
{
    return Run([this, wave] { Up_Click(wave); });
}

FormUpdate GameFlow::Down(int wave)
{
    return Run([this, wave] { Down_Click(wave); });
}

// The hidden periods' boxes are written only by the game, and a box raises
// no change when it is given the text it already holds.
FormUpdate GameFlow::Typed(int box, std::string text)
{
    return Run([this, box, &text] {
        if (box < 0 || box >= kFirstSolutionBox) return;
        SetBoxText(box, std::move(text));
    });
}

FormUpdate GameFlow::Timer()
{
    return Run([this] {
        if (form_.timerEnabled) Timer1_Timer();
    });
}

FormUpdate GameFlow::Repaint()
{
    return Run([this] { DrawGraph(); });
}

FormUpdate GameFlow::Resize(PlotSize inside)
{
    return Run([this, inside] {
        plot_ = inside;
        DrawGraph();
    });
}

// --- Handlers -------------------------------------------------------------------

void GameFlow::Form_Load()
{
    state_ = PuzzleState{};
    state_.waveCount = 3;
    SetPeriodLabels();
    state_.SeedGenerator();
    state_.highFidelity = false;
    Item(form_commands::Row("HighFidelityMenu")).checked = false;
    NewGameMenu_Click();
    for (int i = kFirstSolutionBox; i < kPeriodBoxes; ++i) {
        form_.period[At(i)].visible = false;
        form_.period[At(i)].enabled = false;
    }
}

void GameFlow::Timer1_Timer()
{
    form_.timerEnabled = false;
    DrawGraph();
}

void GameFlow::NewGameMenu_Click()
{
    NewGameCommand();
    Announce(GameInWords() + " " + form_.plotDescription);
}

// New Game without its announcement, for the commands that end with it and
// say more.
void GameFlow::NewGameCommand()
{
    NewGame();
    for (int i = 0; i < state_.waveCount; ++i) WriteSetting(i);
    for (int i = kFirstSolutionBox; i < kPeriodBoxes; ++i) form_.period[At(i)].visible = false;
    DrawGraph();
}

void GameFlow::NewGame()
{
    if (draw_) {
        state_.NewGame(draw_);
    } else {
        state_.NewGame();
    }
}

void GameFlow::ShowSolutionMenu_Click()
{
    // The boxes that show the hidden periods stay out of the tab order, so
    // they are said, in the order the boxes show them.
    std::string periods;
    for (int i = 0; i < state_.waveCount; ++i) {
        SetBoxText(kFirstSolutionBox + i, FormatNumber(state_.solution[At(i)]));
        form_.period[At(kFirstSolutionBox + i)].visible = true;
        periods += (i == 0 ? "" : ", ") + Said(state_.solution[At(i)]);
    }
    DrawGraph();
    Announce(form_text::HiddenPeriodsSaid(periods, state_.waveCount));
}

void GameFlow::ExitMenu_Click() { form_.closed = true; }

void GameFlow::AddWaveMenu_Click()
{
    state_.AddWave();
    if (state_.waveCount == kMaxWaves) Item(form_commands::Row("AddWaveMenu")).enabled = false;
    Item(form_commands::Row("RemoveWaveMenu")).enabled = true;
    SetPeriodLabels();
    NewGameCommand();
    Announce(std::string(form_text::kWaveAddedSaid) + " " + GameInWords() + " " + form_.plotDescription);
}

void GameFlow::RemoveWaveMenu_Click()
{
    state_.RemoveWave();
    if (state_.waveCount == 1) Item(form_commands::Row("RemoveWaveMenu")).enabled = false;
    Item(form_commands::Row("AddWaveMenu")).enabled = true;
    SetPeriodLabels();
    NewGameCommand();
    Announce(std::string(form_text::kWaveRemovedSaid) + " " + GameInWords() + " " + form_.plotDescription);
}

void GameFlow::HighFidelityMenu_Click()
{
    // The check mark always says what the game does.
    const bool tenths = state_.ToggleFidelity();
    Item(form_commands::Row("HighFidelityMenu")).checked = tenths;
    NewGameCommand();
    Announce(std::string(tenths ? form_text::kTenthsOnSaid : form_text::kTenthsOffSaid) + " " + GameInWords() + " " +
             form_.plotDescription);
}

// The help viewer and the About box are the front-end's; the game only
// asks for them.
void GameFlow::StartHelpMenu_Click() { open_ = Opens::Help; }
void GameFlow::AboutMenu_Click() { open_ = Opens::About; }

void GameFlow::Up_Click(int index) { ArrowPressed(index, &PuzzleState::StepUp); }
void GameFlow::Down_Click(int index) { ArrowPressed(index, &PuzzleState::StepDown); }

// An arrow press is heard as the wave's new period, then the trace: the
// player keeps the focus on the arrow and need not go back to the box.
void GameFlow::ArrowPressed(int index, float (PuzzleState::*step)(int))
{
    if (index < 0 || index >= kMaxWaves) return;
    (state_.*step)(index);
    WriteSetting(index);
    DrawGraph();
    Announce(form_text::PeriodSaid(index, Said(state_.periodSetting[At(index)])) + " " + form_.plotDescription);
}

// A typed change is heard as the trace alone: the screen reader already
// speaks what is typed.
void GameFlow::period_Change(int index)
{
    if (index < 0 || index >= kFirstSolutionBox) return;  // hidden periods are written only by the game
    const auto v = static_cast<float>(ParseNumber(form_.period[At(index)].text));
    if (!state_.ApplyTypedSetting(index, v)) return;
    DrawGraph();
    if (!writing_) Announce(form_.plotDescription);
}

void GameFlow::DrawGraph()
{
    // The trace in words is the plot's description.  It is not announced
    // here: the command that changed it says it, once, with what else it did.
    form_.plotDescription = DescribeTrace(state_, plot_.width, plot_.height);
    redraw_ = true;
}

void GameFlow::SetPeriodLabels()
{
    for (int i = 0; i < kMaxWaves; ++i) {
        form_.period[At(i)].visible = i < state_.waveCount;
        form_.arrowsVisible[At(i)] = i < state_.waveCount;
    }
}

// Writing the box runs its change handler at once; it reads back the value
// just stored and normally does nothing.  A box raises no change when it is
// given the text it already shows, so the handler is called directly then:
// a stepped setting that seven digits cannot hold (1234566.75 written as
// " 1234567") must still become what the box says.
void GameFlow::WriteSetting(int index)
{
    const bool outer = std::exchange(writing_, true);
    std::string text = FormatNumber(state_.periodSetting[At(index)]);
    if (form_.period[At(index)].text == text) {
        period_Change(index);
    } else {
        SetBoxText(index, std::move(text));
    }
    writing_ = outer;
}

// A box's text changes, and its change handler runs before the write returns.
void GameFlow::SetBoxText(int index, std::string text)
{
    std::string& held = form_.period[At(index)].text;
    if (held == text) return;
    held = std::move(text);
    period_Change(index);
}

ItemShown& GameFlow::Item(std::size_t row) { return form_.items[row]; }

void GameFlow::Announce(std::string text)
{
    form_.announcement = std::move(text);
    ++form_.announcements;
}

std::string GameFlow::GameInWords() const
{
    return form_text::NewGameSaid(state_.waveCount, state_.highFidelity);
}

}  // namespace kymora

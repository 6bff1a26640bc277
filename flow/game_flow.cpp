#include "flow/game_flow.h"

#include <cstddef>
#include <utility>

#include "display/trace_description.h"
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

void GameFlow::Form_Load()
{
    draw_ = nullptr;
    LoadSequence();
}

void GameFlow::Form_Load(std::function<float()> draw)
{
    draw_ = std::move(draw);
    LoadSequence();
}

void GameFlow::LoadSequence()
{
    state_.waveCount = 3;
    SetPeriodLabels();
    state_.SeedGenerator();
    state_.highFidelity = false;
    form_.SetMenuChecked(MenuItem::HighFidelity, false);
    NewGameMenu_Click();
    for (int i = kFirstSolutionBox; i < kPeriodBoxes; ++i) {
        form_.SetBoxVisible(i, false);
        form_.SetBoxEnabled(i, false);
    }
}

void GameFlow::Timer1_Timer()
{
    form_.DisableTimer();
    DrawGraph();
}

void GameFlow::NewGameMenu_Click()
{
    NewGameCommand();
    Announce(GameInWords() + " " + description_);
}

// New Game without its announcement, for the commands that end with it and
// say more.
void GameFlow::NewGameCommand()
{
    NewGame();
    for (int i = 0; i < state_.waveCount; ++i) WriteSetting(i);
    for (int i = kFirstSolutionBox; i < kPeriodBoxes; ++i) form_.SetBoxVisible(i, false);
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
        form_.SetBoxText(kFirstSolutionBox + i, FormatNumber(state_.solution[At(i)]));
        form_.SetBoxVisible(kFirstSolutionBox + i, true);
        periods += (i == 0 ? "" : ", ") + Said(state_.solution[At(i)]);
    }
    DrawGraph();
    Announce(form_text::HiddenPeriodsSaid(periods, state_.waveCount));
}

void GameFlow::ExitMenu_Click() { form_.CloseForm(); }

void GameFlow::AddWaveMenu_Click()
{
    state_.AddWave();
    if (state_.waveCount == kMaxWaves) form_.SetMenuEnabled(MenuItem::AddWave, false);
    if (!form_.MenuEnabled(MenuItem::RemoveWave)) form_.SetMenuEnabled(MenuItem::RemoveWave, true);
    SetPeriodLabels();
    NewGameCommand();
    Announce(std::string(form_text::kWaveAddedSaid) + " " + GameInWords() + " " + description_);
}

void GameFlow::RemoveWaveMenu_Click()
{
    state_.RemoveWave();
    if (state_.waveCount == 1) form_.SetMenuEnabled(MenuItem::RemoveWave, false);
    if (!form_.MenuEnabled(MenuItem::AddWave)) form_.SetMenuEnabled(MenuItem::AddWave, true);
    SetPeriodLabels();
    NewGameCommand();
    Announce(std::string(form_text::kWaveRemovedSaid) + " " + GameInWords() + " " + description_);
}

void GameFlow::HighFidelityMenu_Click()
{
    // A menu item may toggle its own check mark; set it from the state
    // anyway, so that the mark always says what the game does.
    const bool tenths = state_.ToggleFidelity();
    form_.SetMenuChecked(MenuItem::HighFidelity, tenths);
    NewGameCommand();
    Announce(std::string(tenths ? form_text::kTenthsOnSaid : form_text::kTenthsOffSaid) + " " + GameInWords() + " " +
             description_);
}

// An arrow press is heard as the wave's new period, then the trace: the
// player keeps the focus on the arrow and need not go back to the box.
void GameFlow::Up_Click(int index)
{
    if (index < 0 || index >= kMaxWaves) return;
    state_.StepUp(index);
    WriteSetting(index);
    DrawGraph();
    Announce(form_text::PeriodSaid(index, Said(state_.periodSetting[At(index)])) + " " + description_);
}

void GameFlow::Down_Click(int index)
{
    if (index < 0 || index >= kMaxWaves) return;
    state_.StepDown(index);
    WriteSetting(index);
    DrawGraph();
    Announce(form_text::PeriodSaid(index, Said(state_.periodSetting[At(index)])) + " " + description_);
}

// A typed change is heard as the trace alone: the screen reader already
// speaks what is typed.
void GameFlow::period_Change(int index)
{
    if (index < 0 || index >= kFirstSolutionBox) return;  // hidden periods are written only by the game
    const auto v = static_cast<float>(ParseNumber(form_.BoxText(index)));
    if (!state_.ApplyTypedSetting(index, v)) return;
    DrawGraph();
    if (!writing_) Announce(description_);
}

void GameFlow::DrawGraph()
{
    // The trace in words is the plot's description.  It is not announced
    // here: the command that changed it says it, once, with what else it did.
    const PlotSize inside = form_.PlotInside();
    std::string text = DescribeTrace(state_, inside.width, inside.height);
    if (text != description_) {
        description_ = std::move(text);
        form_.DescribePlot(description_);
    }
    form_.RepaintPlot();
}

void GameFlow::SetPeriodLabels()
{
    for (int i = 0; i < kMaxWaves; ++i) {
        form_.SetBoxVisible(i, false);
        form_.SetArrowsVisible(i, false);
    }
    for (int i = 0; i < state_.waveCount; ++i) {
        form_.SetBoxVisible(i, true);
        form_.SetArrowsVisible(i, true);
    }
}

// Writing the box runs its change handler at once; it reads back the value
// just stored and normally does nothing.  A box raises no change when it is
// given the text it already shows, so the handler is called directly then:
// a stepped setting that seven digits cannot hold (1234566.75 written as
// " 1234567") must still become what the box says.
void GameFlow::WriteSetting(int index)
{
    const std::string text = FormatNumber(state_.periodSetting[At(index)]);
    const bool unchanged = form_.BoxText(index) == text;
    const bool outer = writing_;
    writing_ = true;
    form_.SetBoxText(index, text);
    if (unchanged) period_Change(index);
    writing_ = outer;
}

void GameFlow::Announce(std::string text)
{
    announcement_ = std::move(text);
    form_.Announce(announcement_);
}

std::string GameFlow::GameInWords() const
{
    return form_text::NewGameSaid(state_.waveCount, state_.highFidelity);
}

}  // namespace kymora

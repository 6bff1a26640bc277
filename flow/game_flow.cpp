#include "flow/game_flow.h"

#include <cstddef>
#include <utility>

#include "display/trace_description.h"
#include "model/number_text.h"

namespace kymora {
namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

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
    for (int i = 0; i < state_.waveCount; ++i) {
        form_.SetBoxText(kFirstSolutionBox + i, FormatNumber(state_.solution[At(i)]));
        form_.SetBoxVisible(kFirstSolutionBox + i, true);
    }
    DrawGraph();
}

void GameFlow::ExitMenu_Click() { form_.CloseForm(); }

void GameFlow::AddWaveMenu_Click()
{
    state_.AddWave();
    if (state_.waveCount == kMaxWaves) form_.SetMenuEnabled(MenuItem::AddWave, false);
    if (!form_.MenuEnabled(MenuItem::RemoveWave)) form_.SetMenuEnabled(MenuItem::RemoveWave, true);
    SetPeriodLabels();
    NewGameMenu_Click();
}

void GameFlow::RemoveWaveMenu_Click()
{
    state_.RemoveWave();
    if (state_.waveCount == 1) form_.SetMenuEnabled(MenuItem::RemoveWave, false);
    if (!form_.MenuEnabled(MenuItem::AddWave)) form_.SetMenuEnabled(MenuItem::AddWave, true);
    SetPeriodLabels();
    NewGameMenu_Click();
}

void GameFlow::HighFidelityMenu_Click()
{
    // A menu item may toggle its own check mark; set it from the state
    // anyway, so that the mark always says what the game does.
    form_.SetMenuChecked(MenuItem::HighFidelity, state_.ToggleFidelity());
    NewGameMenu_Click();
}

void GameFlow::Up_Click(int index)
{
    state_.StepUp(index);
    WriteSetting(index);
    DrawGraph();
}

void GameFlow::Down_Click(int index)
{
    state_.StepDown(index);
    WriteSetting(index);
    DrawGraph();
}

void GameFlow::period_Change(int index)
{
    if (index < 0 || index >= kFirstSolutionBox) return;  // hidden periods are written only by the game
    const auto v = static_cast<float>(ParseNumber(form_.BoxText(index)));
    if (state_.ApplyTypedSetting(index, v)) DrawGraph();
}

void GameFlow::DrawGraph()
{
    // The trace in words is the plot's description; it is announced only
    // when it changes, so that a player hears each new trace once.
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
    form_.SetBoxText(index, text);
    if (unchanged) period_Change(index);
}

}  // namespace kymora

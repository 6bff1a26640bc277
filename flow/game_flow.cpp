#include "flow/game_flow.h"

#include <cstddef>
#include <utility>

#include "display/trace.h"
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

// The next control after `from` in the tab order that `form` lets take the
// focus; the plot always can.
form_commands::Control NextFocus(const FormState& form, form_commands::Control from)
{
    constexpr std::size_t count = std::size(form_commands::kTabOrder);
    std::size_t at = 0;
    while (at < count && !(form_commands::kTabOrder[at] == from)) ++at;
    for (std::size_t k = 1; k <= count; ++k) {
        const form_commands::Control& next = form_commands::kTabOrder[(at + k) % count];
        if (form.TakesFocus(next)) return next;
    }
    return {form_commands::ControlKind::Plot};
}

}  // namespace

GameFlow::GameFlow(PlotSize inside, PixelOrder order) : plot_(inside), picture_(order)
{
    shown_.items.resize(form_commands::kItemCount);
}

// --- Events ---------------------------------------------------------------------

template <typename Handler>
FormUpdate GameFlow::Run(Handler handler)
{
    redraw_ = false;
    announce_.clear();
    open_ = Opens::Nothing;
    // A closed form takes no more events.
    if (closed_) return {shown_, {}, false, {}, Opens::Nothing, std::nullopt};
    handler();
    FormUpdate update{View(), {}, redraw_, std::move(announce_), open_, std::nullopt};
    update.changed = Changes(shown_, update.form);
    // A control that the event hid or disabled hands the focus on, as the
    // Tab key would.
    if (focus_ && !update.form.TakesFocus(*focus_)) {
        focus_ = NextFocus(update.form, *focus_);
        update.focus = focus_;
    }
    shown_ = update.form;
    announce_.clear();
    return update;
}

FormUpdate GameFlow::Load() { return Load(nullptr); }

// A load starts from the game as it is before its first load, so that a
// page loaded anew starts afresh.
FormUpdate GameFlow::Load(std::function<float()> draw)
{
    draw_ = std::move(draw);
    closed_ = false;
    FormUpdate update = Run([this] { Form_Load(); });
    update.changed = FormChanges::All();
    focus_ = form_commands::Control{form_commands::ControlKind::Plot};
    update.focus = focus_;
    return update;
}

FormUpdate GameFlow::Menu(std::size_t row)
{
    return Run([this, row] {
        if (row >= form_commands::kItemCount || !shown_.items[row].enabled) return;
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

FormUpdate GameFlow::Typed(int box, std::string text)
{
    // The front-end already shows what the player put in the box.
    if (!closed_ && box >= 0 && box < kFirstSolutionBox) shown_.period[At(box)].text = text;
    return Run([this, box, &text] { period_Change(box, std::move(text)); });
}

FormUpdate GameFlow::Timer()
{
    return Run([this] {
        if (timerEnabled_) Timer1_Timer();
    });
}

FormUpdate GameFlow::PlotPressed()
{
    return Run([this] { Picture1_Click(); });
}

FormUpdate GameFlow::Repaint()
{
    return Run([this] { redraw_ = true; });
}

FormUpdate GameFlow::Resize(PlotSize inside)
{
    return Run([this, inside] {
        plot_ = inside;
        DrawGraph();
    });
}

void GameFlow::Focused(form_commands::Control control) { focus_ = control; }

std::span<const std::uint32_t> GameFlow::Picture(int width, int height, double ratio, int plotWidth, int plotHeight)
{
    // The plot's inside is the size the trace is computed for; a plot laid
    // out at that size gets the trace computed only as far as it shows.
    const PlotSize inside{static_cast<float>(plotWidth - 2 * kPlotBorder), static_cast<float>(plotHeight - 2 * kPlotBorder)};
    if (inside == plot_) return picture_.Paint(width, height, ratio, plotWidth, plotHeight, state_);
    return picture_.Paint(width, height, ratio, plotWidth, plotHeight, ComputeTrace(state_, plot_.width, plot_.height));
}

// --- The form, from the game ----------------------------------------------------

FormState GameFlow::View() const
{
    FormState form;
    for (int i = 0; i < kPeriodBoxes; ++i) {
        BoxShown& box = form.period[At(i)];
        box.text = text_[At(i)];
        if (i < kFirstSolutionBox) {
            box.visible = i < state_.waveCount;
            box.value = state_.periodSetting[At(i)];
        } else {
            // The hidden periods' boxes only show; they never take input.
            box.visible = solutionShown_ && i - kFirstSolutionBox < state_.waveCount;
            box.enabled = false;
        }
    }
    for (int i = 0; i < kMaxWaves; ++i) form.arrowsVisible[At(i)] = i < state_.waveCount;
    form.items.resize(form_commands::kItemCount);
    for (std::size_t row = 0; row < form_commands::kItemCount; ++row) {
        const form_commands::ItemRow& item = form_commands::kItems[row];
        if (item.on == nullptr) continue;
        if (item.state == form_commands::ItemState::Enabled) form.items[row].enabled = item.on(state_);
        if (item.state == form_commands::ItemState::Checked) form.items[row].checked = item.on(state_);
    }
    form.plotDescription = description_;
    form.timerEnabled = timerEnabled_;
    form.closed = closed_;
    return form;
}

// --- Handlers -------------------------------------------------------------------

void GameFlow::Form_Load()
{
    state_ = PuzzleState{};
    text_ = {};
    solutionShown_ = false;
    timerEnabled_ = true;
    state_.waveCount = 3;
    state_.SeedGenerator();
    state_.highFidelity = false;
    NewGameMenu_Click();
}

void GameFlow::Timer1_Timer()
{
    timerEnabled_ = false;
    redraw_ = true;
}

// New Game, said with the game: how many waves, which periods, the trace.
void GameFlow::NewGameMenu_Click()
{
    NewGame();
    announce_ = GameInWords() + " " + description_;
}

// A new puzzle: the boxes in play show the settings, " 0", and the hidden
// periods are hidden again.
void GameFlow::NewGame()
{
    if (draw_) {
        state_.NewGame(draw_);
    } else {
        state_.NewGame();
    }
    for (int i = 0; i < state_.waveCount; ++i) text_[At(i)] = FormatNumber(state_.periodSetting[At(i)]);
    solutionShown_ = false;
    DrawGraph();
}

void GameFlow::ShowSolutionMenu_Click()
{
    // The boxes that show the hidden periods stay out of the tab order, so
    // they are said, in the order the boxes show them.
    std::string periods;
    for (int i = 0; i < state_.waveCount; ++i) {
        text_[At(kFirstSolutionBox + i)] = FormatNumber(state_.solution[At(i)]);
        periods += (i == 0 ? "" : ", ") + Said(state_.solution[At(i)]);
    }
    solutionShown_ = true;
    DrawGraph();
    announce_ = form_text::HiddenPeriodsSaid(periods, state_.waveCount);
}

void GameFlow::ExitMenu_Click() { closed_ = true; }

void GameFlow::AddWaveMenu_Click()
{
    state_.AddWave();
    NewGame();
    announce_ = std::string(form_text::kWaveAddedSaid) + " " + GameInWords() + " " + description_;
}

void GameFlow::RemoveWaveMenu_Click()
{
    state_.RemoveWave();
    NewGame();
    announce_ = std::string(form_text::kWaveRemovedSaid) + " " + GameInWords() + " " + description_;
}

void GameFlow::HighFidelityMenu_Click()
{
    const bool tenths = state_.ToggleFidelity();
    NewGame();
    announce_ = std::string(tenths ? form_text::kTenthsOnSaid : form_text::kTenthsOffSaid) + " " + GameInWords() + " " +
                description_;
}

// The help viewer and the About box are the front-end's; the game only
// asks for them.
void GameFlow::StartHelpMenu_Click() { open_ = Opens::Help; }
void GameFlow::AboutMenu_Click() { open_ = Opens::About; }

void GameFlow::Up_Click(int index) { ArrowPressed(index, &PuzzleState::StepUp); }
void GameFlow::Down_Click(int index) { ArrowPressed(index, &PuzzleState::StepDown); }

// The box shows the stepped setting in seven digits, and the setting is
// what they say.  An arrow press is heard as the wave's new period, then the
// trace: the player keeps the focus on the arrow and need not go back to
// the box.
void GameFlow::ArrowPressed(int index, float (PuzzleState::*step)(int))
{
    if (index < 0 || index >= kMaxWaves) return;
    const float stepped = (state_.*step)(index);
    text_[At(index)] = FormatNumber(stepped);
    state_.ApplyTypedSetting(index, AsShown(stepped));
    DrawGraph();
    announce_ = form_text::PeriodSaid(index, Said(state_.periodSetting[At(index)])) + " " + description_;
}

// A box the player changed reads its text as a number.  A text equal to the
// box's own changes nothing; a setting it leaves as it was draws nothing.  A
// typed change is heard as the trace alone: the screen reader already speaks
// what is typed.
void GameFlow::period_Change(int index, std::string text)
{
    if (index < 0 || index >= kFirstSolutionBox) return;  // hidden periods are written only by the game
    std::string& held = text_[At(index)];
    if (held == text) return;
    held = std::move(text);
    const auto v = static_cast<float>(ParseNumber(held));
    if (!state_.ApplyTypedSetting(index, v)) return;
    DrawGraph();
    announce_ = description_;
}

// Pressed, the plot says the trace again.
void GameFlow::Picture1_Click() { announce_ = description_; }

void GameFlow::DrawGraph()
{
    // The trace in words is the plot's description.  It is not announced
    // here: the command that changed it says it, once, with what else it did.
    description_ = DescribeTrace(state_, plot_.width, plot_.height);
    redraw_ = true;
}

std::string GameFlow::GameInWords() const
{
    return form_text::NewGameSaid(state_.waveCount, state_.highFidelity);
}

}  // namespace kymora

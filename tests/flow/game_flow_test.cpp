#include "flow/game_flow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow/form_commands.h"
#include "model/number_text.h"

namespace kymora {
namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// A front-end without a toolkit: it hands the flow each event and keeps
// what the form then shows, counting the descriptions, announcements and
// redraws the flow asks for.
class FakeForm {
public:
    GameFlow flow;

    FormState shown;
    std::vector<std::string> described;
    std::vector<std::string> announced;
    int repaints = 0;
    Opens opened = Opens::Nothing;

    void Show(const FormUpdate& update)
    {
        if (update.form.plotDescription != shown.plotDescription) described.push_back(update.form.plotDescription);
        if (update.form.announcements != shown.announcements) announced.push_back(update.form.announcement);
        if (update.redraw) ++repaints;
        opened = update.open;
        shown = update.form;
    }

    void Load(std::function<float()> draw) { Show(flow.Load(std::move(draw))); }
    void Type(int i, const std::string& typed) { Show(flow.Typed(i, typed)); }
    void Up(int i) { Show(flow.Up(i)); }
    void Down(int i) { Show(flow.Down(i)); }
    void Menu(std::string_view name) { Show(flow.Menu(name)); }
    void Timer() { Show(flow.Timer()); }

    const std::string& text(int i) const { return shown.period[At(i)].text; }
    bool boxShown(int i) const { return shown.period[At(i)].visible; }
    const ItemShown& item(std::string_view name) const { return shown.items[form_commands::RowOf(name)]; }
    const std::string& Description() const { return shown.plotDescription; }
};

// Hidden periods 12, 7 and 3 in standard fidelity: the draws are the
// periods' fractions of 15, given from smallest to largest.
std::function<float()> Draw()
{
    return [next = std::size_t{0}]() mutable {
        constexpr float draws[] = {2.5f / 15, 6.5f / 15, 11.5f / 15};
        return draws[next++ % 3];
    };
}

TEST(GameFlow, LoadSetsUpTheFormWithoutAToolkit)
{
    FakeForm form;
    form.Load(Draw());
    const PuzzleState& state = form.flow.State();
    EXPECT_EQ(state.waveCount, 3);
    for (int i = 0; i < kPeriodBoxes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.boxShown(i), i < 3);
        if (i < 3) {
            EXPECT_EQ(form.text(i), " 0");
        }
        if (i >= kFirstSolutionBox) {
            EXPECT_FALSE(form.shown.period[At(i)].enabled);
        }
    }
    EXPECT_EQ(form.shown.arrowsVisible, (std::array<bool, 6>{true, true, true, false, false, false}));
    for (const auto& row : form_commands::kItems) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(form.item(row.name), ItemShown{}) << "every item starts enabled and unchecked";
    }
    // One description for the new game, announced once with the game.
    ASSERT_EQ(form.described.size(), 1u);
    ASSERT_EQ(form.announced.size(), 1u);
    EXPECT_EQ(form.announced[0], "New game, 3 waves, whole periods. " + form.Description());
    EXPECT_EQ(form.repaints, 1);
    EXPECT_TRUE(form.shown.timerEnabled);

    form.Timer();
    EXPECT_FALSE(form.shown.timerEnabled);
    EXPECT_EQ(form.repaints, 2);
    EXPECT_EQ(form.described.size(), 1u) << "an unchanged trace is not described again";
    EXPECT_EQ(form.announced.size(), 1u) << "a redraw of its own says nothing";
    form.Timer();
    EXPECT_EQ(form.repaints, 2) << "the timer fires once";
}

TEST(GameFlow, MatchingTheHiddenPeriodsFlattensTheTraceAndSaysSo)
{
    FakeForm form;
    form.Load(Draw());
    form.Type(0, "3");
    form.Type(1, "12");
    for (int i = 0; i < 7; ++i) form.Up(2);
    EXPECT_EQ(form.text(2), " 7");
    EXPECT_EQ(form.announced.back(), "Wave 3 period 7. The trace is flat on the centre line.");

    form.Menu("ShowSolutionMenu");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(form.boxShown(kFirstSolutionBox + i));
        EXPECT_EQ(form.text(kFirstSolutionBox + i), FormatNumber(form.flow.State().solution[At(i)]));
    }
    EXPECT_EQ(form.text(6), " 12");
    // A solution box is written by the game only; its text is not a setting.
    EXPECT_EQ(form.flow.State().periodSetting[0], 3.0f);
}

TEST(GameFlow, AWriteThatLeavesTheTextAloneStillReadsTheBoxBack)
{
    FakeForm form;
    form.Load(Draw());
    form.Menu("HighFidelityMenu");
    form.Type(0, "1234567.4");
    form.Down(0);
    EXPECT_EQ(form.text(0), " 1234567");
    EXPECT_EQ(form.flow.State().periodSetting[0], 1234567.0f);
    // 1234567 - 0.09 cut to tenths is 1234566.75, written " 1234567" again:
    // no change is raised, yet the setting must become what the box says.
    form.Down(0);
    EXPECT_EQ(form.flow.State().periodSetting[0], 1234567.0f);
    EXPECT_EQ(form.text(0), " 1234567");
}

TEST(GameFlow, MenusFollowTheWaveCountAndFidelity)
{
    FakeForm form;
    form.Load(Draw());
    for (int i = 0; i < 5; ++i) form.Menu("AddWaveMenu");
    EXPECT_EQ(form.flow.State().waveCount, 6);
    EXPECT_FALSE(form.item("AddWaveMenu").enabled);
    EXPECT_TRUE(form.item("RemoveWaveMenu").enabled);
    for (int i = 0; i < 9; ++i) form.Menu("RemoveWaveMenu");
    EXPECT_EQ(form.flow.State().waveCount, 1);
    EXPECT_TRUE(form.item("AddWaveMenu").enabled);
    EXPECT_FALSE(form.item("RemoveWaveMenu").enabled);
    EXPECT_EQ(form.shown.arrowsVisible, (std::array<bool, 6>{true, false, false, false, false, false}));

    form.Menu("HighFidelityMenu");
    EXPECT_TRUE(form.item("HighFidelityMenu").checked);
    EXPECT_TRUE(form.flow.State().highFidelity);

    form.Menu("StartHelpMenu");
    EXPECT_EQ(form.opened, Opens::Help);
    form.Menu("AboutMenu");
    EXPECT_EQ(form.opened, Opens::About);
    form.Up(0);
    EXPECT_EQ(form.opened, Opens::Nothing) << "a window is opened by the event that asks for it alone";

    form.Menu("ExitMenu");
    EXPECT_TRUE(form.shown.closed);
    const FormState closed = form.shown;
    form.Up(0);
    form.Menu("NewGameMenu");
    EXPECT_EQ(form.shown, closed) << "a closed form takes no more events";
}

// A disabled item, a separator or a name that is no item runs nothing,
// whatever a front-end passes in.
TEST(GameFlow, OnlyAnEnabledCommandRuns)
{
    FakeForm form;
    form.Load(Draw());
    form.Menu("RemoveWaveMenu");
    form.Menu("RemoveWaveMenu");
    ASSERT_FALSE(form.item("RemoveWaveMenu").enabled);
    const FormState before = form.shown;
    for (const std::string_view name : {"RemoveWaveMenu", "dash1", "GAmeMenu", "", "NoSuchMenu"}) {
        SCOPED_TRACE(name);
        const FormUpdate update = form.flow.Menu(name);
        EXPECT_EQ(update.form, before);
        EXPECT_FALSE(update.redraw);
    }
    EXPECT_EQ(form.flow.Menu(form_commands::kItemCount).form, before);
    EXPECT_EQ(form.flow.State().waveCount, 1);
}

TEST(GameFlow, ANewPlotSizeRedrawsAndRedescribesTheTrace)
{
    FakeForm form;
    form.Load(Draw());
    form.Type(0, "5");
    const std::string described = form.Description();
    form.Show(form.flow.Resize({509.0f, 2.0f}));
    EXPECT_EQ(form.repaints, 3);
    EXPECT_EQ(form.flow.Plot(), (PlotSize{509.0f, 2.0f}));
    form.Show(form.flow.Repaint());
    EXPECT_EQ(form.repaints, 4);
    form.Show(form.flow.Resize({}));
    EXPECT_EQ(form.Description(), described);
}

// What a player who cannot see the form hears: one message per command,
// made of what the command did and then the trace.
TEST(GameFlowWords, AnArrowPressSaysTheWaveItsNewPeriodAndTheTraceOnce)
{
    FakeForm form;
    form.Load(Draw());
    const struct {
        bool up;
        int wave;
        const char* said;
    } presses[] = {
        {true, 0, "Wave 1 period 1."},   {true, 0, "Wave 1 period 2."}, {false, 0, "Wave 1 period 1."},
        {false, 1, "Wave 2 period 15."}, {true, 1, "Wave 2 period 0."}, {true, 2, "Wave 3 period 1."},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.said);
        const std::size_t before = form.announced.size();
        p.up ? form.Up(p.wave) : form.Down(p.wave);
        ASSERT_EQ(form.announced.size(), before + 1);
        EXPECT_EQ(form.announced.back(), std::string(p.said) + " " + form.Description());
    }

    // Tenths, and a step whose write is read back and redrawn inside the
    // press: still one message, with the period the box shows.
    form.Menu("HighFidelityMenu");
    form.Down(0);  // wraps to 15
    form.Down(0);
    EXPECT_EQ(form.announced.back(), "Wave 1 period 14.9. " + form.Description());
    form.Type(1, "1234567.4");
    const std::size_t before = form.announced.size();
    form.Down(1);
    form.Down(1);
    ASSERT_EQ(form.announced.size(), before + 2);
    EXPECT_EQ(form.announced.back(), "Wave 2 period 1234567. " + form.Description());

    // A press on a wave that does not exist does and says nothing.
    for (int wave : {-1, 6, 100}) {
        form.Up(wave);
        form.Down(wave);
    }
    EXPECT_EQ(form.announced.size(), before + 2);
}

TEST(GameFlowWords, ATypedChangeSaysTheTraceAloneAndOnlyWhenTheSettingChanges)
{
    FakeForm form;
    form.Load(Draw());
    const std::size_t start = form.announced.size();
    const int repaints = form.repaints;
    form.Type(0, " 0");  // the text the box holds: no change is raised
    form.Type(0, "0.00");  // the setting stays 0
    form.Type(0, "");
    EXPECT_EQ(form.announced.size(), start);
    EXPECT_EQ(form.repaints, repaints);
    form.Type(0, "1");
    form.Type(0, "12");
    ASSERT_EQ(form.announced.size(), start + 2);
    EXPECT_EQ(form.announced.back(), form.Description());
    EXPECT_NE(form.announced[start], form.announced[start + 1]);
    EXPECT_EQ(form.text(0), "12") << "the box keeps what the player typed";
}

TEST(GameFlowWords, ShowSolutionSaysTheHiddenPeriodsInTheBoxesOrderEachTime)
{
    FakeForm form;
    form.Load(Draw());
    form.Menu("ShowSolutionMenu");
    form.Menu("ShowSolutionMenu");
    ASSERT_GE(form.announced.size(), 3u);
    EXPECT_EQ(form.announced.back(), "Hidden periods 12, 7, 3.");
    EXPECT_EQ(form.announced[form.announced.size() - 2], form.announced.back()) << "the same words, said again";

    form.Menu("RemoveWaveMenu");
    form.Menu("RemoveWaveMenu");
    form.Menu("HighFidelityMenu");
    form.Menu("ShowSolutionMenu");
    EXPECT_EQ(form.announced.back(), "Hidden period " + form.text(6).substr(1) + ".");
}

TEST(GameFlowWords, MenuCommandsSayWhatChangedAndThenTheTrace)
{
    FakeForm form;
    form.Load(Draw());
    const struct {
        const char* item;
        const char* said;
    } commands[] = {
        {"NewGameMenu", "New game, 3 waves, whole periods."},
        {"AddWaveMenu", "Wave added. New game, 4 waves, whole periods."},
        {"HighFidelityMenu", "High Fidelity on. New game, 4 waves, periods in tenths."},
        {"RemoveWaveMenu", "Wave removed. New game, 3 waves, periods in tenths."},
        {"RemoveWaveMenu", "Wave removed. New game, 2 waves, periods in tenths."},
        {"RemoveWaveMenu", "Wave removed. New game, 1 wave, periods in tenths."},
        {"HighFidelityMenu", "High Fidelity off. New game, 1 wave, whole periods."},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.said);
        const std::size_t before = form.announced.size();
        form.Menu(c.item);
        ASSERT_EQ(form.announced.size(), before + 1) << "one message per command";
        EXPECT_EQ(form.announced.back(), std::string(c.said) + " " + form.Description());
    }
    const std::size_t before = form.announced.size();
    for (const char* quiet : {"StartHelpMenu", "AboutMenu", "ExitMenu"}) form.Menu(quiet);
    EXPECT_EQ(form.announced.size(), before);
}

TEST(GameFlow, ChangesOfBoxesOutsideTheSettingsAreIgnored)
{
    FakeForm form;
    form.Load(Draw());
    const FormState before = form.shown;
    for (int i : {-1, 6, 11, 12, 1000}) form.Type(i, "7");
    EXPECT_EQ(form.shown, before);
}

// Loading again starts from a fresh form, as a page loaded anew does.
TEST(GameFlow, ALoadStartsAfresh)
{
    FakeForm form;
    form.Load(Draw());
    form.Menu("AddWaveMenu");
    form.Menu("ShowSolutionMenu");
    form.Menu("ExitMenu");
    FakeForm fresh;
    fresh.Load(Draw());
    form.Load(Draw());
    FormState again = form.shown;
    again.announcements = fresh.shown.announcements;
    EXPECT_EQ(again, fresh.shown);
    EXPECT_GT(form.shown.announcements, fresh.shown.announcements) << "the count of announcements goes on";
}

}  // namespace
}  // namespace kymora

/*
 * Drives GameFlow through its event handlers, with no toolkit behind it, and checks what it writes
 * to the form, paints and announces. FakeForm and GameFlow call each other: a handler writes a
 * box, the box raises period_Change inside that write, and the flow reads the text back before the
 * handler has returned. Much of what is checked concerns this nesting, which must still end in one
 * message per command. Form_Load comes first in each test and takes a fixed source of draws, so
 * the hidden periods are known.
 */
#include "flow/game_flow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/number_text.h"

namespace kymora {
namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// A front-end without a toolkit, as the web page's is: it keeps each
// control's state and raises a box's change inside the write, as a toolkit
// does when the text changes.
class FakeForm : public FormControls {
public:
    // Being the first member, the flow is constructed before the arrays below are initialised, so
    // its constructor may keep the reference to the form but must not read or write controls
    // through it.
    GameFlow flow{*this};

    // Boxes 0 to 5 hold the settings; those from kFirstSolutionBox on show the hidden periods.
    std::array<std::string, kPeriodBoxes> text{};
    std::array<bool, kPeriodBoxes> boxShown{};
    std::array<bool, kPeriodBoxes> boxEnabled{};
    std::array<bool, kMaxWaves> arrowsShown{};
    // Indexed by the value of MenuItem: 0 is adding a wave, 1 removing one and 2 High Fidelity.
    std::array<bool, 3> menuEnabled{true, true, true};
    std::array<bool, 3> menuChecked{};
    std::vector<std::string> described;
    std::vector<std::string> announced;
    int repaints = 0;
    bool timerOn = true;
    bool closed = false;

    // The player types: the box takes the text, and a change is raised.
    void Type(int i, const std::string& typed) { SetBoxText(i, typed); }

    std::string BoxText(int i) const override { return text[At(i)]; }
    void SetBoxText(int i, const std::string& t) override
    {
        // An equal text raises no change, so the flow can't count on period_Change after each of
        // its writes.
        if (text[At(i)] == t) return;
        // The text has to be stored before the change is raised, because the flow asks for it
        // through BoxText during the call.
        text[At(i)] = t;
        flow.period_Change(i);
    }
    void SetBoxVisible(int i, bool v) override { boxShown[At(i)] = v; }
    void SetBoxEnabled(int i, bool e) override { boxEnabled[At(i)] = e; }
    void SetArrowsVisible(int i, bool v) override { arrowsShown[At(i)] = v; }
    bool MenuEnabled(MenuItem item) const override { return menuEnabled[Index(item)]; }
    void SetMenuEnabled(MenuItem item, bool e) override { menuEnabled[Index(item)] = e; }
    void SetMenuChecked(MenuItem item, bool c) override { menuChecked[Index(item)] = c; }
    PlotSize PlotInside() const override { return {509.0f, 189.0f}; }
    void DescribePlot(const std::string& t) override { described.push_back(t); }
    void Announce(const std::string& t) override { announced.push_back(t); }
    void RepaintPlot() override { ++repaints; }
    void DisableTimer() override { timerOn = false; }
    void CloseForm() override { closed = true; }

private:
    static std::size_t Index(MenuItem item) { return static_cast<std::size_t>(item); }
};

// Hidden periods 12, 7 and 3 in standard fidelity: the draws are the
// periods' fractions of 15, given from smallest to largest.
std::function<float()> Draw()
{
    // The counter lives in the closure, so each call of Draw starts again at the smallest period.
    // Scaled by 15, the draws are 2.5, 6.5 and 11.5, which become 3, 7 and 12; the halves keep
    // float rounding from tipping a draw into the next period. After three draws the sequence
    // repeats, which serves games with more waves.
    return [next = std::size_t{0}]() mutable {
        constexpr float draws[] = {2.5f / 15, 6.5f / 15, 11.5f / 15};
        return draws[next++ % 3];
    };
}

TEST(GameFlow, LoadSetsUpTheFormWithoutAToolkit)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    const PuzzleState& state = form.flow.State();
    EXPECT_EQ(state.waveCount, 3);
    for (int i = 0; i < kPeriodBoxes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.boxShown[At(i)], i < 3);
        if (i < 3) {
            // The game writes numbers with a leading blank; typed text in these tests has none.
            EXPECT_EQ(form.text[At(i)], " 0");
        }
        if (i >= kFirstSolutionBox) {
            EXPECT_FALSE(form.boxEnabled[At(i)]);
        }
    }
    EXPECT_EQ(form.arrowsShown, (std::array<bool, 6>{true, true, true, false, false, false}));
    EXPECT_EQ(form.menuChecked, (std::array<bool, 3>{}));
    // One description for the new game, announced once with the game.
    ASSERT_EQ(form.described.size(), 1u);
    EXPECT_EQ(form.described[0], form.flow.Description());
    ASSERT_EQ(form.announced.size(), 1u);
    EXPECT_EQ(form.announced[0], "New game, 3 waves, whole periods. " + form.flow.Description());
    // The boxes started empty, so writing \" 0\" raised a change for each of the three, and still
    // the plot is painted once.
    EXPECT_EQ(form.repaints, 1);

    // The timer fires once: it switches itself off and repaints.
    form.flow.Timer1_Timer();
    EXPECT_FALSE(form.timerOn);
    EXPECT_EQ(form.repaints, 2);
    EXPECT_EQ(form.described.size(), 1u) << "an unchanged trace is not described again";
    EXPECT_EQ(form.announced.size(), 1u) << "a redraw of its own says nothing";
}

TEST(GameFlow, MatchingTheHiddenPeriodsFlattensTheTraceAndSaysSo)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    form.Type(0, "3");
    form.Type(1, "12");
    // Seven steps up from 0 reach 7. The settings are then 3, 12, 7 against hidden 12, 7, 3, which
    // is a match, as order plays no part in the sum.
    for (int i = 0; i < 7; ++i) form.flow.Up_Click(2);
    EXPECT_EQ(form.text[2], " 7");
    EXPECT_EQ(form.announced.back(), "Wave 3 period 7. The trace is flat on the centre line.");

    form.flow.ShowSolutionMenu_Click();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(form.boxShown[At(kFirstSolutionBox + i)]);
        EXPECT_EQ(form.text[At(kFirstSolutionBox + i)], FormatNumber(form.flow.State().solution[At(i)]));
    }
    EXPECT_EQ(form.text[6], " 12");
    // A solution box is written by the game only; its text is not a setting.
    EXPECT_EQ(form.flow.State().periodSetting[0], 3.0f);
}

TEST(GameFlow, AWriteThatLeavesTheTextAloneStillReadsTheBoxBack)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    form.flow.HighFidelityMenu_Click();
    form.Type(0, "1234567.4");
    // The box shows seven digits, so the tenths are lost in the write; the change it raises then
    // sets the period to the 1234567 that was written.
    form.flow.Down_Click(0);
    EXPECT_EQ(form.text[0], " 1234567");
    EXPECT_EQ(form.flow.State().periodSetting[0], 1234567.0f);
    // 1234567 - 0.09 cut to tenths is 1234566.75, written " 1234567" again:
    // no change is raised, yet the setting must become what the box says.
    const int repaints = form.repaints;
    form.flow.Down_Click(0);
    EXPECT_EQ(form.flow.State().periodSetting[0], 1234567.0f);
    // The form raised nothing during this press, so both repaints come from the flow itself.
    EXPECT_EQ(form.repaints, repaints + 2);
}

TEST(GameFlow, MenusFollowTheWaveCountAndFidelity)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    // Three clicks reach the limit of six waves, and the other two must do nothing. The clicks go
    // straight to the flow, past the menu's enabled state, so the flow has to hold the limit
    // itself.
    for (int i = 0; i < 5; ++i) form.flow.AddWaveMenu_Click();
    EXPECT_EQ(form.flow.State().waveCount, 6);
    EXPECT_FALSE(form.menuEnabled[0]);
    EXPECT_TRUE(form.menuEnabled[1]);
    // Five clicks bring six waves down to one, the least allowed; four more change nothing.
    for (int i = 0; i < 9; ++i) form.flow.RemoveWaveMenu_Click();
    EXPECT_EQ(form.flow.State().waveCount, 1);
    EXPECT_TRUE(form.menuEnabled[0]);
    EXPECT_FALSE(form.menuEnabled[1]);
    EXPECT_EQ(form.arrowsShown, (std::array<bool, 6>{true, false, false, false, false, false}));

    form.flow.HighFidelityMenu_Click();
    EXPECT_TRUE(form.menuChecked[2]);
    EXPECT_TRUE(form.flow.State().highFidelity);
    form.flow.ExitMenu_Click();
    EXPECT_TRUE(form.closed);
}

// What a player who cannot see the form hears: one message per command,
// made of what the command did and then the trace.
TEST(GameFlowWords, AnArrowPressSaysTheWaveItsNewPeriodAndTheTraceOnce)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    // The presses build on each other: wave 1 goes 0, 1, 2, 1, and wave 2 wraps from 0 down to 15
    // and back up to 0.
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
        p.up ? form.flow.Up_Click(p.wave) : form.flow.Down_Click(p.wave);
        ASSERT_EQ(form.announced.size(), before + 1);
        EXPECT_EQ(form.announced.back(), std::string(p.said) + " " + form.flow.Description());
        // Announcement must return the same words the form was given.
        EXPECT_EQ(form.flow.Announcement(), form.announced.back());
    }

    // Tenths, and a step whose write is read back and redrawn inside the
    // press: still one message, with the period the box shows.
    form.flow.HighFidelityMenu_Click();
    form.flow.Down_Click(0);  // wraps to 15
    // 15 less 0.09 is 14.91, cut to tenths 14.9.
    form.flow.Down_Click(0);
    EXPECT_EQ(form.announced.back(), "Wave 1 period 14.9. " + form.flow.Description());
    form.Type(1, "1234567.4");
    const std::size_t before = form.announced.size();
    // The first press changes the box's text and so raises a change; the second writes the same
    // text and raises none. Each must give one message.
    form.flow.Down_Click(1);
    form.flow.Down_Click(1);
    ASSERT_EQ(form.announced.size(), before + 2);
    EXPECT_EQ(form.announced.back(), "Wave 2 period 1234567. " + form.flow.Description());

    // A press on a wave that does not exist does and says nothing.
    for (int wave : {-1, 6, 100}) {
        form.flow.Up_Click(wave);
        form.flow.Down_Click(wave);
    }
    EXPECT_EQ(form.announced.size(), before + 2);
}

TEST(GameFlowWords, ATypedChangeSaysTheTraceAloneAndOnlyWhenTheSettingChanges)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    const std::size_t start = form.announced.size();
    form.Type(0, "0.00");  // the setting stays 0
    // An empty box counts as 0, so the setting has not moved and nothing is said.
    form.Type(0, "");
    EXPECT_EQ(form.announced.size(), start);
    form.Type(0, "1");
    form.Type(0, "12");
    ASSERT_EQ(form.announced.size(), start + 2);
    // Unlike an arrow press, typing brings no words about the wave or its period.
    EXPECT_EQ(form.announced.back(), form.flow.Description());
    EXPECT_NE(form.announced[start], form.announced[start + 1]);
}

TEST(GameFlowWords, ShowSolutionSaysTheHiddenPeriodsInTheBoxesOrderEachTime)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    form.flow.ShowSolutionMenu_Click();
    // The boxes already hold these texts, so no change is raised this time; the message must not
    // depend on one.
    form.flow.ShowSolutionMenu_Click();
    // Load and the two commands make three messages; the check also guards the index two from the
    // end below.
    ASSERT_GE(form.announced.size(), 3u);
    EXPECT_EQ(form.announced.back(), "Hidden periods 12, 7, 3.");
    EXPECT_EQ(form.announced[form.announced.size() - 2], form.announced.back()) << "the same words, said again";

    form.flow.RemoveWaveMenu_Click();
    form.flow.RemoveWaveMenu_Click();
    form.flow.HighFidelityMenu_Click();
    form.flow.ShowSolutionMenu_Click();
    // With one wave left the wording turns singular. The number is taken from the box, less its
    // leading blank, because the new games have moved the draws on.
    EXPECT_EQ(form.announced.back(), "Hidden period " + form.text[6].substr(1) + ".");
}

TEST(GameFlowWords, MenuCommandsSayWhatChangedAndThenTheTrace)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    // The rows run in order on one form, each starting from the wave count and fidelity the row
    // before left: 3, 4, 4, 3, 2, 1, 1 waves.
    const struct {
        void (GameFlow::*command)();
        const char* said;
    } commands[] = {
        {&GameFlow::NewGameMenu_Click, "New game, 3 waves, whole periods."},
        {&GameFlow::AddWaveMenu_Click, "Wave added. New game, 4 waves, whole periods."},
        {&GameFlow::HighFidelityMenu_Click, "High Fidelity on. New game, 4 waves, periods in tenths."},
        {&GameFlow::RemoveWaveMenu_Click, "Wave removed. New game, 3 waves, periods in tenths."},
        {&GameFlow::RemoveWaveMenu_Click, "Wave removed. New game, 2 waves, periods in tenths."},
        {&GameFlow::RemoveWaveMenu_Click, "Wave removed. New game, 1 wave, periods in tenths."},
        {&GameFlow::HighFidelityMenu_Click, "High Fidelity off. New game, 1 wave, whole periods."},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.said);
        const std::size_t before = form.announced.size();
        (form.flow.*c.command)();
        ASSERT_EQ(form.announced.size(), before + 1) << "one message per command";
        EXPECT_EQ(form.announced.back(), std::string(c.said) + " " + form.flow.Description());
    }
    // Leaving announces nothing, so the last message is still that of the final command.
    form.flow.ExitMenu_Click();
    EXPECT_EQ(form.announced.back(), "High Fidelity off. New game, 1 wave, whole periods. " + form.flow.Description());
}

TEST(GameFlow, ChangesOfBoxesOutsideTheSettingsAreIgnored)
{
    FakeForm form;
    form.flow.Form_Load(Draw());
    // A copy, not a reference to the flow's own state, which would change along with it and make
    // the comparison empty.
    const PuzzleState before = form.flow.State();
    // 6 and 11 are solution boxes, and the others are no boxes at all; none may be used as an
    // index into the six settings.
    for (int i : {-1, 6, 11, 12, 1000}) form.flow.period_Change(i);
    EXPECT_EQ(form.flow.State().periodSetting, before.periodSetting);
}

}  // namespace
}  // namespace kymora

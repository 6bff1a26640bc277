/*
 * Checks the game's event handling by playing whole sessions against it with no real window. Each
 * event goes into the flow and comes back as an update holding the full form, flags for what
 * changed, and one-off requests such as a message, a redraw or a focus move. The helper form
 * copies just the flagged parts to its screen and then compares the whole, so even a test about
 * something else fails on a missing flag. Game tests begin with Load and fixed draws, which makes
 * periods, counts and words predictable. The last tests check the form comparison and the command
 * table by themselves.
 */
#include "flow/game_flow.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <cstddef>
#include <algorithm>
#include <bitset>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/plot_picture.h"
#include "display/trace.h"
#include "flow/form_commands.h"
#include "model/number_text.h"

namespace kymora {
namespace {

// Turns the int indexes used by the tests into container indexes. A negative number would wrap to
// a huge one, so the range must be checked before the call, as Type does.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// A front-end without a toolkit: it hands the flow each event and shows on
// its own screen only what each update says changed, so that a change the
// update leaves out shows as a screen that differs from the form.  It
// counts the descriptions, announcements and redraws the flow asks for.
class FakeForm {
public:
    // Public so that a test can inspect a returned update itself. An update obtained this way does
    // not reach the screen unless it is passed to Show; if it changed something, the next Show
    // would report a difference.
    GameFlow flow;

    FormState shown;  // the fake screen
    // Gains an entry for each update that flags the description, so its size shows whether an
    // unchanged trace was needlessly described again.
    std::vector<std::string> described;
    // Holds the non-empty messages in order. Tests compare its size before and after an event to
    // prove that a command speaks exactly once or stays silent.
    std::vector<std::string> announced;
    int repaints = 0;
    // Belongs to the latest update alone, because Show overwrites it every time, even with
    // Nothing.
    Opens opened = Opens::Nothing;
    // Keeps its value across updates that carry no focus, so it tells where the focus is now and
    // not whether the last event moved it.
    std::optional<form_commands::Control> focused;

    // Show assigns the items by index, so the screen needs all its rows before the first update
    // arrives.
    FakeForm() { shown.items.resize(form_commands::kItemCount); }

    // Works in three steps whose order matters: copy the flagged parts, compare the screen with
    // the form, then record the one-off requests. An event that bypasses this method leaves the
    // counters and lists as they were.
    void Show(const FormUpdate& update)
    {
        const FormState& form = update.form;
        const FormChanges& changed = update.changed;
        for (std::size_t i = 0; i < form.period.size(); ++i) {
            if (changed.boxText[i]) shown.period[i].text = form.period[i].text;
            if (changed.boxVisible[i]) shown.period[i].visible = form.period[i].visible;
            if (changed.boxEnabled[i]) shown.period[i].enabled = form.period[i].enabled;
            if (changed.boxValue[i]) shown.period[i].value = form.period[i].value;
        }
        for (std::size_t i = 0; i < form.arrowsVisible.size(); ++i) {
            if (changed.arrows[i]) shown.arrowsVisible[i] = form.arrowsVisible[i];
        }
        for (std::size_t k = 0; k < form.items.size(); ++k) {
            if (changed.items[k]) shown.items[k] = form.items[k];
        }
        if (changed.description) {
            described.push_back(form.plotDescription);
            shown.plotDescription = form.plotDescription;
        }
        if (changed.timer) shown.timerEnabled = form.timerEnabled;
        if (changed.closed) shown.closed = form.closed;
        // Must follow all the copies above. A part that changed without its flag still has its old
        // value on the screen here, so the comparison fails in whichever test sent the event.
        EXPECT_EQ(shown, form) << "the update names every change";
        if (!update.announce.empty()) announced.push_back(update.announce);
        if (update.redraw) ++repaints;
        if (update.focus) focused = update.focus;
        opened = update.open;
    }

    void Load(std::function<float()> draw) { Show(flow.Load(std::move(draw))); }
    // The player's own typing shows in the box before the flow hears of it.
    void Type(int i, const std::string& typed)
    {
        // Mirrors the text for the setting boxes alone. Solution boxes and numbers outside the
        // form are left untouched, which avoids a bad index and lets a test see that the flow
        // ignored them too.
        if (i >= 0 && i < kFirstSolutionBox) shown.period[At(i)].text = typed;
        Show(flow.Typed(i, typed));
    }
    void Up(int i) { Show(flow.Up(i)); }
    void Down(int i) { Show(flow.Down(i)); }
    void Menu(std::string_view name) { Show(flow.Menu(name)); }
    void Timer() { Show(flow.Timer()); }
    // Tells the flow where the player moved the focus. This call yields no update to show, so the
    // local record is set by hand.
    void Focus(form_commands::Control control)
    {
        flow.Focused(control);
        focused = control;
    }

    const std::string& text(int i) const { return shown.period[At(i)].text; }
    bool boxShown(int i) const { return shown.period[At(i)].visible; }
    const ItemShown& item(std::string_view name) const { return shown.items[form_commands::RowOf(name)]; }
    const std::string& Description() const { return shown.plotDescription; }
};

// Hidden periods 12, 7 and 3 in standard fidelity: the draws are the
// periods' fractions of 15, given from smallest to largest.
std::function<float()> Draw()
{
    // The counter lives in the returned function, so each call of Draw starts again at the
    // smallest period. The products with 15 are 2.5, 6.5 and 11.5, half way between whole numbers,
    // so float rounding cannot push a draw over to a neighbouring period. The remainder keeps the
    // index in range when more than three draws are taken.
    return [next = std::size_t{0}]() mutable {
        constexpr float draws[] = {2.5f / 15, 6.5f / 15, 11.5f / 15};
        return draws[next++ % 3];
    };
}

// With three waves, boxes 0 to 2 and their arrows are shown, while the other settings and all
// solution boxes stay hidden. The zero has a leading space because the game writes its numbers
// that way; text typed by the player has none.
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
    // Stops the test here if nothing was announced, since the next line reads the first entry.
    ASSERT_EQ(form.announced.size(), 1u);
    EXPECT_EQ(form.announced[0], "New game, 3 waves, whole periods. " + form.Description());
    EXPECT_EQ(form.repaints, 1);
    EXPECT_TRUE(form.shown.timerEnabled);
    EXPECT_EQ(form.focused, form_commands::Control{form_commands::ControlKind::Plot}) << "the focus starts on the plot";

    // The first tick redraws once and turns the timer off, taking the redraw count from 1 to 2.
    // The second tick must then have no effect.
    form.Timer();
    EXPECT_FALSE(form.shown.timerEnabled);
    EXPECT_EQ(form.repaints, 2);
    EXPECT_EQ(form.described.size(), 1u) << "an unchanged trace is not described again";
    EXPECT_EQ(form.announced.size(), 1u) << "a redraw of its own says nothing";
    form.Timer();
    EXPECT_EQ(form.repaints, 2) << "the timer fires once";
}

// The settings end as 3, 12 and 7 against hidden periods 12, 7 and 3. The order differs, yet the
// sums of waves cancel, so the trace is flat.
TEST(GameFlow, MatchingTheHiddenPeriodsFlattensTheTraceAndSaysSo)
{
    FakeForm form;
    form.Load(Draw());
    form.Type(0, "3");
    form.Type(1, "12");
    // In whole periods a press adds 1, so seven presses take the third setting from 0 to 7.
    for (int i = 0; i < 7; ++i) form.Up(2);
    EXPECT_EQ(form.text(2), " 7");
    EXPECT_EQ(form.announced.back(), "Wave 3 period 7. The trace is flat on the centre line.");

    form.Menu("ShowSolutionMenu");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(form.boxShown(kFirstSolutionBox + i));
        EXPECT_EQ(form.text(kFirstSolutionBox + i), FormatNumber(form.flow.State().solution[At(i)]));
    }
    // Box 6 shows the first hidden period, 12, while the first setting is still the typed 3. The
    // two groups of boxes share wave numbers but not values.
    EXPECT_EQ(form.text(6), " 12");
    // A solution box is written by the game only; its text is not a setting.
    EXPECT_EQ(form.flow.State().periodSetting[0], 3.0f);
}

TEST(GameFlow, AWriteThatLeavesTheTextAloneStillReadsTheBoxBack)
{
    FakeForm form;
    form.Load(Draw());
    form.Menu("HighFidelityMenu");
    // Floats of this size lie 0.125 apart and the box shows seven digits, so the fraction is lost
    // once the game writes the number. The first press therefore changes the text, and the second
    // writes the same text again.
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
    // Starting from 3 waves, the first three calls reach 6 and disable the item, so the last two
    // do nothing.
    for (int i = 0; i < 5; ++i) form.Menu("AddWaveMenu");
    EXPECT_EQ(form.flow.State().waveCount, 6);
    EXPECT_FALSE(form.item("AddWaveMenu").enabled);
    EXPECT_TRUE(form.item("RemoveWaveMenu").enabled);
    // Five of these nine calls bring 6 waves down to 1; the other four meet a disabled item. Going
    // past the limit on purpose shows that the count stops there.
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
    // Copied after the exit, so the closed state is part of what the later events must leave
    // unchanged.
    const FormState closed = form.shown;
    form.Up(0);
    form.Menu("NewGameMenu");
    EXPECT_EQ(form.shown, closed) << "a closed form takes no more events";
}

// A disabled item, a separator or a name that is no item runs nothing,
// whatever a front-end passes in.
TEST(GameFlow, OnlyAnEnabledCommandRuns)
{
    // The names go straight to the flow, because the returned update itself must be empty of
    // changes, not merely leave the screen looking the same.
    FakeForm form;
    form.Load(Draw());
    form.Menu("RemoveWaveMenu");
    // The second removal takes the count from 2 to 1, which disables the item for the check below.
    form.Menu("RemoveWaveMenu");
    ASSERT_FALSE(form.item("RemoveWaveMenu").enabled);
    const FormState before = form.shown;
    for (const std::string_view name : {"RemoveWaveMenu", "dash1", "GAmeMenu", "", "NoSuchMenu"}) {
        SCOPED_TRACE(name);
        const FormUpdate update = form.flow.Menu(name);
        EXPECT_EQ(update.form, before);
        EXPECT_FALSE(update.changed.Any());
        EXPECT_FALSE(update.redraw);
    }
    // Selects a command by its row instead of its name. The item count is one past the last row,
    // so it must be refused like an unknown name.
    EXPECT_EQ(form.flow.Menu(form_commands::kItemCount).form, before);
    EXPECT_EQ(form.flow.State().waveCount, 1);
}

// Redraws add up over the test: 1 for the load, 2 for the typed setting, 3 for the new size, 4 for
// the plain repaint. Going back to the default size must restore the earlier description word for
// word, as the settings have not changed.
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
    // The rows form one sequence, each starting from the setting the previous one left. Wave 1
    // goes 0, 1, 2, 1; wave 2 steps down from 0 to 15 and up again to 0. Indexes count from 0, the
    // spoken wave numbers from 1.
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
    // Switching the fidelity started a new game, so the setting is 0 again before this press. The
    // next press takes 0.09 from 15, and 14.91 cut to tenths is the 14.9 announced.
    form.Down(0);  // wraps to 15
    form.Down(0);
    EXPECT_EQ(form.announced.back(), "Wave 1 period 14.9. " + form.Description());
    form.Type(1, "1234567.4");
    const std::size_t before = form.announced.size();
    form.Down(1);
    form.Down(1);
    // The second press leaves the text of the box as it was, yet it still counts as a command and
    // must be announced, hence two messages.
    ASSERT_EQ(form.announced.size(), before + 2);
    EXPECT_EQ(form.announced.back(), "Wave 2 period 1234567. " + form.Description());

    // A press on a wave that does not exist does and says nothing.
    for (int wave : {-1, 6, 100}) {
        // The numbers lie below the first wave, one past the last possible index, and far beyond
        // it. The message count afterwards must still be the one reached above.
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
    // An empty box reads as 0, which is the current setting, so clearing it neither speaks nor
    // redraws.
    form.Type(0, "");
    EXPECT_EQ(form.announced.size(), start);
    EXPECT_EQ(form.repaints, repaints);
    // Typing 12 passes through 1, and each keystroke gives a new setting. That makes two messages,
    // which must differ because the traces do.
    form.Type(0, "1");
    form.Type(0, "12");
    ASSERT_EQ(form.announced.size(), start + 2);
    EXPECT_EQ(form.announced.back(), form.Description());
    EXPECT_NE(form.announced[start], form.announced[start + 1]);
    EXPECT_EQ(form.text(0), "12") << "the box keeps what the player typed";
}

// The periods are spoken as the boxes hold them, 12, 7, 3, although the draws came smallest first.
// Asking again changes nothing on the form, but the player must still get an answer.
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
    // One wave remains, so the word is singular. The expected number is read from the solution
    // box, whose leading space is cut off, because the new game draws its period in tenths.
    EXPECT_EQ(form.announced.back(), "Hidden period " + form.text(6).substr(1) + ".");
}

TEST(GameFlowWords, MenuCommandsSayWhatChangedAndThenTheTrace)
{
    FakeForm form;
    form.Load(Draw());
    // The order of the rows matters, as each continues from the game the previous one left: 3, 4,
    // 4, 3, 2, 1 and 1 waves. The words for the fidelity stay in tenths until the last row turns
    // it off.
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
    // Opening a window or leaving says nothing about the game. Exit comes last because a closed
    // form would ignore the others, which would then prove nothing.
    for (const char* quiet : {"StartHelpMenu", "AboutMenu", "ExitMenu"}) form.Menu(quiet);
    EXPECT_EQ(form.announced.size(), before);
}

TEST(GameFlow, ChangesOfBoxesOutsideTheSettingsAreIgnored)
{
    FakeForm form;
    form.Load(Draw());
    const FormState before = form.shown;
    // Covers both ends of the solution boxes, 6 and 11, and numbers just outside and far outside
    // the form. Type does not mirror these, so the equality below tests the flow alone.
    for (int i : {-1, 6, 11, 12, 1000}) form.Type(i, "7");
    EXPECT_EQ(form.shown, before);
}

// Loading again starts from a fresh form, as a page loaded anew does.
TEST(GameFlow, ALoadStartsAfresh)
{
    // The first form is left closed, with an extra wave and its solution shown, so the second load
    // must undo all of that and flag each difference. Messages are compared by the last entry,
    // since the used form also holds older ones.
    FakeForm form;
    form.Load(Draw());
    form.Menu("AddWaveMenu");
    form.Menu("ShowSolutionMenu");
    form.Menu("ExitMenu");
    FakeForm fresh;
    fresh.Load(Draw());
    form.Load(Draw());
    EXPECT_EQ(form.shown, fresh.shown);
    EXPECT_EQ(form.announced.back(), fresh.announced.back());
}

// The one comparison every front-end relies on to touch only what changed.
TEST(FormChanges, NameExactlyThePartsThatDiffer)
{
    FormState before;
    before.items.resize(form_commands::kItemCount);
    // Each row pairs one edit with a check for the matching flag. For boxes, arrows and items the
    // whole bitset is compared, so a flag on the wrong index fails as well.
    const struct {
        const char* what;
        std::function<void(FormState&)> change;
        std::function<bool(const FormChanges&)> named;
    } cases[] = {
        {"a box's text", [](FormState& f) { f.period[3].text = " 7"; }, [](const FormChanges& c) { return c.boxText == std::bitset<kPeriodBoxes>(1 << 3); }},
        {"a box shown", [](FormState& f) { f.period[11].visible = true; }, [](const FormChanges& c) { return c.boxVisible == std::bitset<kPeriodBoxes>(1 << 11); }},
        {"a box disabled", [](FormState& f) { f.period[0].enabled = false; }, [](const FormChanges& c) { return c.boxEnabled == std::bitset<kPeriodBoxes>(1); }},
        {"a setting's value", [](FormState& f) { f.period[5].value = 2.5f; }, [](const FormChanges& c) { return c.boxValue == std::bitset<kPeriodBoxes>(1 << 5); }},
        {"an arrow pair", [](FormState& f) { f.arrowsVisible[5] = true; }, [](const FormChanges& c) { return c.arrows == std::bitset<kMaxWaves>(1 << 5); }},
        {"an item checked", [](FormState& f) { f.items[7].checked = true; }, [](const FormChanges& c) { return c.items == std::bitset<kMaxItems>(1 << 7); }},
        {"the description", [](FormState& f) { f.plotDescription = "x"; }, [](const FormChanges& c) { return c.description; }},
        {"the timer", [](FormState& f) { f.timerEnabled = false; }, [](const FormChanges& c) { return c.timer; }},
        {"closed", [](FormState& f) { f.closed = true; }, [](const FormChanges& c) { return c.closed; }},
    };
    EXPECT_FALSE(Changes(before, before).Any());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormState after = before;
        c.change(after);
        const FormChanges changed = Changes(before, after);
        EXPECT_TRUE(c.named(changed));
        // Exactly one part is named.
        const auto parts = changed.boxText.count() + changed.boxVisible.count() + changed.boxEnabled.count() +
                           changed.boxValue.count() + changed.arrows.count() + changed.items.count() +
                           changed.description + changed.timer + changed.closed;
        // Bitsets count their set flags and each bool adds 0 or 1, so a total of 1 rules out a
        // second part being named alongside the right one.
        EXPECT_EQ(parts, 1u);
    }
    FormState infinite = before;
    // Infinity minus infinity is not a number, so a comparison based on the difference would flag
    // this box on every update and cause endless needless work.
    infinite.period[0].value = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(Changes(infinite, infinite).Any()) << "an infinite setting is the same as itself";
}

// The focus is the flow's to move when a command takes its control away.
TEST(GameFlow, AControlThatACommandHidesHandsTheFocusOnAndOthersKeepIt)
{
    using form_commands::Control;
    using form_commands::ControlKind;
    FakeForm form;
    form.Load(Draw());
    form.Menu("AddWaveMenu");
    // Index 3 is the fourth wave, which exists because of the wave just added. Removing that wave
    // is what hides this arrow.
    form.Focus({ControlKind::Up, 3});
    form.Up(3);
    form.Menu("ShowSolutionMenu");
    EXPECT_EQ(form.focused, (Control{ControlKind::Up, 3})) << "a control that stays shown keeps the focus";
    // Calls the flow directly to keep the update for the focus check, then shows it so that the
    // screen does not fall behind.
    const FormUpdate removed = form.flow.Menu("RemoveWaveMenu");
    form.Show(removed);
    EXPECT_EQ(removed.focus, Control{ControlKind::Plot}) << "no later control is shown, so the plot takes it";

    form.Focus({ControlKind::Box, 2});
    form.Menu("RemoveWaveMenu");
    EXPECT_EQ(form.focused, (Control{ControlKind::Plot}));
    form.Focus({ControlKind::Down, 0});
    // The first wave's arrow survives a new game, so the update must carry no focus at all. Naming
    // the same control again would also be wrong here.
    const FormUpdate kept = form.flow.Menu("NewGameMenu");
    EXPECT_FALSE(kept.focus.has_value());
}

TEST(GameFlow, PressingThePlotSaysTheTraceAgainUntilTheFormIsClosed)
{
    FakeForm form;
    form.Load(Draw());
    form.Type(0, "4");
    // Pressing the plot repeats the description already on the screen, so there is a message but
    // no redraw and no changed part.
    const FormUpdate pressed = form.flow.PlotPressed();
    EXPECT_EQ(pressed.announce, form.Description());
    EXPECT_FALSE(pressed.redraw);
    EXPECT_FALSE(pressed.changed.Any());
    form.Menu("ExitMenu");
    EXPECT_TRUE(form.flow.PlotPressed().announce.empty());
}

// The picture a front-end puts on the screen is the trace of the game as it
// stands, for the plot size the flow was given.
TEST(GameFlow, ThePictureShowsTheGamesTraceForThePlotsSize)
{
    FakeForm form;
    form.Load(Draw());
    form.Type(0, "5");
    // Runs once with the default size and once with a smaller one, to show that the picture
    // follows the latest size.
    for (const PlotSize plot : {PlotSize{}, PlotSize{300.0f, 90.0f}}) {
        SCOPED_TRACE(plot.width);
        form.Show(form.flow.Resize(plot));
        PlotPicture expected(PixelOrder::Argb32);
        // The plot size given to the flow shapes the trace alone; the painter gets the same fixed
        // width and height in both rounds.
        const auto want = expected.Paint(700, 260, 1.25, kPlotWidth, kPlotHeight,
                                         ComputeTrace(form.flow.State(), plot.width, plot.height));
        const auto got = form.flow.Picture(700, 260, 1.25);
        // Must come before the comparison, which walks the length of the first range and would
        // read past the end of a shorter second one.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
    }
    // A picture with no width has no pixels, so the result is empty.
    EXPECT_TRUE(form.flow.Picture(0, 10, 1.0).empty());
}

// Every item and every menu can be reached by its own letter.
TEST(CommandTable, NoTwoItemsOfAMenuShareAMnemonic)
{
    // Returns the letter after the ampersand in lower case, so that the same letter in two cases
    // counts as a clash. The cast to unsigned char is needed because tolower is undefined for
    // negative values. A caption without an ampersand fails the check and yields a zero character.
    const auto mnemonic = [](const char* caption) {
        const std::string_view text(caption);
        const auto at = text.find('&');
        EXPECT_NE(at, std::string_view::npos) << caption;
        return at == std::string_view::npos ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
    };
    std::set<char> bar;
    for (const auto& menu : form_commands::kMenus) {
        // The insertion reports false when the letter is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(bar.insert(mnemonic(menu.caption)).second) << menu.caption;
        // Starts empty for each menu, so items in different menus may share a letter.
        std::set<char> letters;
        for (const auto& item : form_commands::kItems) {
            // Separators cannot be chosen and need no letter, so they are skipped before the
            // caption is examined.
            if (item.menu != menu.menu || item.IsSeparator()) continue;
            EXPECT_TRUE(letters.insert(mnemonic(item.caption)).second) << item.caption;
        }
    }
}

}  // namespace
}  // namespace kymora

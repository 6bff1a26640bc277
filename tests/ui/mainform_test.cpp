/*
 * Drives a live Mainform with synthetic keys, clicks and edits, then compares what the player
 * would see with the state behind it. Commands go in through menu mnemonics and numbers through
 * the period boxes; results come back as box text, as values in form.Flow().State() and as
 * graphDrawn signals counted by a QSignalSpy. The tests on the fixture share its helpers, while
 * those about loading, the timer and exit build their own form, because they watch it from
 * construction or end by closing it. A spy counts from its creation on, so where it is made
 * decides which redraws a test sees.
 */
#include "ui/mainform.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "flow/form_commands.h"
#include "model/number_text.h"
#include "ui/plot_area.h"
#include "ui/common_dialog.h"
#include "ui/help_viewer.h"
#include "tests/ui/shown_mainform.h"

namespace kymora {
namespace {

// One index serves the waves' controls: period holds twelve boxes, 0 to 5 for the settings and i +
// 6 for wave i's hidden period. Box therefore takes 0 to 11, the other accessors 0 to 5. The casts
// check nothing, and a negative index would become a huge one.
class MainformTest : public ShownMainformTest {
protected:
    QLineEdit* Box(int i) { return form.period[static_cast<std::size_t>(i)]; }
    QPushButton* UpButton(int i) { return form.Up[static_cast<std::size_t>(i)]; }
    QPushButton* DownButton(int i) { return form.Down[static_cast<std::size_t>(i)]; }
    // Reads the stored number, not the box, so a test can tell the two apart: a box may show "
    // 1E+39" while the setting is infinity.
    float Setting(int i) { return form.Flow().State().periodSetting[static_cast<std::size_t>(i)]; }
    float Hidden(int i) { return form.Flow().State().solution[static_cast<std::size_t>(i)]; }

    // Opens a menu with Alt and its mnemonic, then picks an item by its letter,
    // as a player at the keyboard would.
    void ChooseFromMenu(Qt::Key menuKey, Qt::Key itemKey)
    {
        // A closing menu leaves no active window on the offscreen platform.
        ActivateForm();
        QTest::keyClick(&form, menuKey, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        // A fatal assertion returns from this helper alone; the calling test records the failure
        // and runs on as though the item had been chosen.
        ASSERT_NE(popup, nullptr) << "the menu did not open";
        // QTest delivers a key to the widget it is given, so the letter must go to the popup and
        // not to the form.
        QTest::keyClick(popup, itemKey);
        QApplication::processEvents();
    }

    // Replaces a box's text key by key, as typing does.
    void TypeInto(int i, const QString& text)
    {
        QLineEdit* box = Box(i);
        QTest::mouseClick(box, Qt::LeftButton);
        // The click comes first because it places the cursor and would drop a selection made
        // earlier.
        box->selectAll();
        // Delete makes the emptying an edit of its own. Replacing "3" by "12" passes through "",
        // "1" and "12", read as 0, 1 and 12, and tests that count redraws must allow for the
        // first.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    int VisibleSettingColumns()
    {
        int columns = 0;
        for (int i = 0; i < 6; ++i) {
            // isHidden tells the widget's own state whether or not its window is on screen, which
            // isVisible would not. The box decides, and both buttons must agree with it.
            const bool shown = !Box(i)->isHidden();
            EXPECT_EQ(!UpButton(i)->isHidden(), shown) << "wave " << i;
            EXPECT_EQ(!DownButton(i)->isHidden(), shown) << "wave " << i;
            columns += shown ? 1 : 0;
        }
        return columns;
    }
};

TEST_F(MainformTest, StartsWithThreeEmptySettingsAndTheSolutionHidden)
{
    EXPECT_EQ(form.windowTitle(), "Kymora");
    EXPECT_EQ(VisibleSettingColumns(), 3);
    // A number the form writes into a setting box has a leading space where a minus sign would
    // stand; typed text has none, which lets later tests tell the two apart.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Box(i)->text(), " 0");
    for (int i = 3; i < 12; ++i) EXPECT_TRUE(Box(i)->isHidden()) << "box " << i;
    for (int i = 6; i < 12; ++i) EXPECT_FALSE(Box(i)->isEnabled()) << "box " << i;
    EXPECT_FALSE(Item(form, "HighFidelityMenu")->isChecked());
    EXPECT_TRUE(Item(form, "AddWaveMenu")->isEnabled());
    EXPECT_TRUE(Item(form, "RemoveWaveMenu")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.Picture1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(Hidden(i), 1.0f);
        EXPECT_LE(Hidden(i), 15.0f);
        // The cast to int drops any fraction, so equality holds for whole periods alone: 3.5 would
        // become 3 and fail.
        EXPECT_EQ(Hidden(i), static_cast<float>(static_cast<int>(Hidden(i))));
    }
}

TEST_F(MainformTest, ControlsSitWhereTheFormPutsThem)
{
    EXPECT_EQ(form.centralWidget()->size(), QSize(536, 311));
    EXPECT_EQ(form.centralWidget()->mapToGlobal(QPoint(0, 0)), QPoint(153, 135));
    EXPECT_EQ(form.Picture1->geometry(), QRect(8, 16, 513, 193));
    // 513 by 193 less the two-pixel border on both sides: 513 - 4 = 509 and 193 - 4 = 189.
    EXPECT_EQ(form.Picture1->contentsRect().size(), QSize(509, 189));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Columns repeat every 80 pixels. Neighbours share a pixel: a box 49 wide from 8 ends in
        // column 56, where its buttons begin, and an up button 17 high from 224 ends in row 240,
        // where the down button begins.
        EXPECT_EQ(Box(i)->geometry(), QRect(8 + 80 * i, 224, 49, 33));
        EXPECT_EQ(Box(i + 6)->geometry(), QRect(8 + 80 * i, 264, 49, 33));
        EXPECT_EQ(UpButton(i)->geometry(), QRect(56 + 80 * i, 224, 17, 17));
        EXPECT_EQ(DownButton(i)->geometry(), QRect(56 + 80 * i, 240, 17, 17));
        EXPECT_EQ(UpButton(i)->text(), ">");
        EXPECT_EQ(DownButton(i)->text(), "<");
        EXPECT_TRUE(UpButton(i)->font().bold());
        EXPECT_EQ(UpButton(i)->font().pixelSize(), 13);
        EXPECT_EQ(Box(i)->font().pixelSize(), 18);
        EXPECT_TRUE(Box(i)->alignment() & Qt::AlignRight);
    }
    // Enlarging the window moves nothing.
    form.resize(form.width() + 200, form.height() + 100);
    // Lets any layout work queued by the resize run first; otherwise the geometry could pass
    // merely because nothing had moved yet.
    QApplication::processEvents();
    EXPECT_EQ(form.Picture1->geometry(), QRect(8, 16, 513, 193));
    EXPECT_EQ(Box(5)->geometry(), QRect(408, 224, 49, 33));
}

TEST_F(MainformTest, EveryControlHasAnAccessibleName)
{
    EXPECT_EQ(form.Picture1->accessibleName(), "Difference trace");
    EXPECT_EQ(Box(0)->accessibleName(), "Wave 1 period");
    // Names count waves from 1 and indexes from 0, so box 11 is wave 11 - 6 + 1 = 6.
    EXPECT_EQ(Box(11)->accessibleName(), "Wave 6 hidden period");
    EXPECT_EQ(UpButton(2)->accessibleName(), "Raise wave 3 period");
    EXPECT_EQ(DownButton(5)->accessibleName(), "Lower wave 6 period");
}

// The menu bar shows the command table: each menu and, in it, each of its
// items in order, with its caption and mnemonic, checkable where the game
// checks it, and no shortcut key anywhere.
TEST_F(MainformTest, TheMenusAreTheCommandTable)
{
    for (const form_commands::MenuRow& row : form_commands::kMenus) {
        SCOPED_TRACE(row.name);
        QMenu* menu = Menu(form, row.name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->menuAction()->text(), row.caption);
        EXPECT_TRUE(menu->menuAction()->shortcut().isEmpty());
        std::vector<QString> items;
        // The items form one flat table tied to menus by a field. Gathering them in table order
        // makes the comparison below catch a missing, extra or misplaced item, separators
        // included.
        for (const form_commands::ItemRow& item : form_commands::kItems) {
            if (item.menu == row.menu) items.push_back(QString::fromLatin1(item.name));
        }
        std::vector<QString> shown;
        for (const QAction* action : menu->actions()) shown.push_back(action->objectName());
        EXPECT_EQ(shown, items);
    }
    // The loop above looks menus up by name and would not notice an extra one in the bar.
    EXPECT_EQ(form.menuBar()->actions().size(), static_cast<qsizetype>(std::size(form_commands::kMenus)));
    for (const form_commands::ItemRow& row : form_commands::kItems) {
        SCOPED_TRACE(row.name);
        QAction* item = Item(form, row.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isSeparator(), row.IsSeparator());
        EXPECT_EQ(item->text(), row.caption ? QString::fromUtf8(row.caption) : QString());
        EXPECT_EQ(item->isCheckable(), row.state == form_commands::ItemState::Checked);
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
}

TEST_F(MainformTest, HelpMenuKeysOpenTheHelpAndTheAboutBox)
{
    ChooseFromMenu(Qt::Key_H, Qt::Key_K);
    ASSERT_NE(form.CommonDialog1->Viewer(), nullptr);
    EXPECT_TRUE(form.CommonDialog1->Viewer()->isVisible());
    form.CommonDialog1->Viewer()->close();

    // The About box is modal: look for it from inside its own event loop.
    QString seen;
    QTimer poll;
    poll.setInterval(10);
    // If no dialog appears, seen stays empty and the final comparison fails instead of the test
    // hanging.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            seen = box->windowTitle();
            box->close();
        }
    });
    // Must run before the menu choice, which does not return until the dialog has been closed.
    poll.start();
    ChooseFromMenu(Qt::Key_H, Qt::Key_A);
    poll.stop();
    EXPECT_EQ(seen, "About Kymora");
}

TEST_F(MainformTest, AddAndRemoveWaveStopAtTheLimits)
{
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    ChooseFromMenu(Qt::Key_O, Qt::Key_A);
    ChooseFromMenu(Qt::Key_O, Qt::Key_A);
    EXPECT_EQ(form.Flow().State().waveCount, 5);
    EXPECT_TRUE(Item(form, "AddWaveMenu")->isEnabled());
    // The game starts with three waves, so the third addition reaches six and must disable the
    // command.
    ChooseFromMenu(Qt::Key_O, Qt::Key_A);
    EXPECT_EQ(form.Flow().State().waveCount, 6);
    EXPECT_EQ(VisibleSettingColumns(), 6);
    EXPECT_FALSE(Item(form, "AddWaveMenu")->isEnabled());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Box(i)->text(), " 0");
    EXPECT_EQ(draws.count(), 3);  // each ends in a new game, which draws once

    ChooseFromMenu(Qt::Key_O, Qt::Key_R);
    EXPECT_EQ(form.Flow().State().waveCount, 5);
    EXPECT_EQ(VisibleSettingColumns(), 5);
    EXPECT_TRUE(Item(form, "AddWaveMenu")->isEnabled());

    // Four removals take five waves down to one, the lower limit.
    for (int k = 0; k < 4; ++k) ChooseFromMenu(Qt::Key_O, Qt::Key_R);
    EXPECT_EQ(form.Flow().State().waveCount, 1);
    EXPECT_EQ(VisibleSettingColumns(), 1);
    EXPECT_FALSE(Item(form, "RemoveWaveMenu")->isEnabled());
    ChooseFromMenu(Qt::Key_O, Qt::Key_A);
    EXPECT_TRUE(Item(form, "RemoveWaveMenu")->isEnabled());
    EXPECT_EQ(form.Flow().State().waveCount, 2);
}

// Every new game lays the waves' controls out afresh; the control the
// player is on keeps the focus when it is still shown, and a removed wave's
// control hands it on along the tab order, never to nothing.
TEST_F(MainformTest, WaveCommandsKeepThePlayersPlace)
{
    UpButton(0)->setFocus();
    ChooseFromMenu(Qt::Key_O, Qt::Key_A);
    ASSERT_EQ(form.Flow().State().waveCount, 4);
    // Asks the form, not QApplication: a window remembers its focus widget even while inactive,
    // and a closed menu can leave no window active.
    EXPECT_EQ(form.focusWidget(), UpButton(0));
    ChooseFromMenu(Qt::Key_G, Qt::Key_N);
    EXPECT_EQ(form.focusWidget(), UpButton(0));

    // Every control after Up(3) in the tab order goes with wave 4 or cannot
    // take the focus: it comes round to the plot.
    for (QWidget* removed : {static_cast<QWidget*>(UpButton(3)), static_cast<QWidget*>(Box(3))}) {
        SCOPED_TRACE(removed->objectName().toStdString());
        // The first pass starts with four waves and ends with three, so the second has to add wave
        // 4 again before it can click that wave's box.
        if (form.Flow().State().waveCount < 4) ChooseFromMenu(Qt::Key_O, Qt::Key_A);
        ActivateForm();
        QTest::mouseClick(removed, Qt::LeftButton);
        ASSERT_EQ(form.focusWidget(), removed);
        ChooseFromMenu(Qt::Key_O, Qt::Key_R);
        ASSERT_EQ(form.Flow().State().waveCount, 3);
        EXPECT_EQ(form.focusWidget(), form.Picture1);
    }
}

TEST_F(MainformTest, ShowSolutionRevealsHiddenPeriodsUntilTheNextGame)
{
    ChooseFromMenu(Qt::Key_O, Qt::Key_A);  // four waves
    TypeInto(1, "9");
    // Made after the typing, so that just the redraw from showing the solution is counted.
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    ChooseFromMenu(Qt::Key_G, Qt::Key_S);
    EXPECT_EQ(draws.count(), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Box(i + 6)->isHidden());
        EXPECT_FALSE(Box(i + 6)->isEnabled());
        EXPECT_EQ(Box(i + 6)->text().toStdString(), FormatNumber(Hidden(i)));
        // Once shown, the hidden periods run from longest to shortest, with equal neighbours
        // allowed. The first has no predecessor to compare with.
        if (i > 0) {
            EXPECT_GE(Hidden(i - 1), Hidden(i));
        }
    }
    // A four-wave game uses boxes 6 to 9; those of waves 5 and 6 stay hidden.
    EXPECT_TRUE(Box(10)->isHidden());
    EXPECT_TRUE(Box(11)->isHidden());
    EXPECT_EQ(Setting(1), 9.0f);  // the settings are left alone

    ChooseFromMenu(Qt::Key_G, Qt::Key_N);
    for (int i = 6; i < 12; ++i) EXPECT_TRUE(Box(i)->isHidden());
    EXPECT_EQ(Box(1)->text(), " 0");
    EXPECT_EQ(Setting(1), 0.0f);
}

TEST_F(MainformTest, HighFidelityChecksItselfAndStartsAFineGame)
{
    ChooseFromMenu(Qt::Key_O, Qt::Key_H);
    EXPECT_TRUE(Item(form, "HighFidelityMenu")->isChecked());
    EXPECT_TRUE(form.Flow().State().highFidelity);
    ChooseFromMenu(Qt::Key_G, Qt::Key_S);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Box(i + 6)->text().toStdString(), FormatNumber(Hidden(i)));
        // Holds for a period in whole tenths: 3.2f times 10 rounds to 32, and 32 / 10 cast to
        // float is 3.2f again, while 3.25 would come back as 3.3. Working in double leaves the
        // cast as the last rounding.
        EXPECT_EQ(Hidden(i), static_cast<float>(std::round(static_cast<double>(Hidden(i)) * 10.0) / 10.0));
    }
    ChooseFromMenu(Qt::Key_O, Qt::Key_H);
    EXPECT_FALSE(Item(form, "HighFidelityMenu")->isChecked());
    EXPECT_TRUE(Box(6)->isHidden());  // a new game hides the solution
}

TEST_F(MainformTest, ArrowsStepAndRewriteTheBox)
{
    // A standard step moves by one and keeps the fraction, 3.5 to 4.5. A fine step lands on a
    // tenth: 3.14 goes up to 3.2, and down to 3, since 3.14 - 0.09 = 3.05 is cut to tenths. Up
    // from 15, or from 14.9 in fine play, comes round to 0, and down from 0 to 15; the negative
    // values here step without coming round. Fractions are written without a zero before the
    // point.
    const struct {
        bool fine;
        const char* typed;
        bool up;
        const char* shown;
        float setting;
    } cases[] = {
        {false, "0", true, " 1", 1.0f},
        {false, "0", false, " 15", 15.0f},
        {false, "15", true, " 0", 0.0f},
        {false, "3.5", true, " 4.5", 4.5f},
        {false, "-2", true, "-1", -1.0f},
        {true, "14.9", true, " 0", 0.0f},
        {true, "0", false, " 15", 15.0f},
        {true, "3.14", true, " 3.2", 3.2f},
        {true, "3.14", false, " 3", 3.0f},
        {true, "-2", true, "-1.9", -1.9f},
        {true, "0.29", true, " .4", 0.4f},
        {true, ".99", false, " .9", 0.9f},
        {true, "-0.41", true, "-.3", -0.3f},
        // Seven digits cannot hold the stepped 1234566.25: the box shows
        // 1234566, and the setting is what that reads back as.
        {false, "1234567.4", false, " 1234566", 1234566.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fine ? "fine " : "standard ") << c.typed << (c.up ? " up" : " down"));
        // Switching fidelity starts a new game and resets the boxes, so it has to precede the
        // typing. It happens just where the fineness changes between cases.
        if (form.Flow().State().highFidelity != c.fine) ChooseFromMenu(Qt::Key_O, Qt::Key_H);
        TypeInto(0, c.typed);
        QSignalSpy draws(&form, &Mainform::graphDrawn);
        QTest::mouseClick(c.up ? UpButton(0) : DownButton(0), Qt::LeftButton);
        EXPECT_EQ(Box(0)->text(), c.shown);
        EXPECT_EQ(Setting(0), c.setting);
        // One press, one redraw.
        EXPECT_EQ(draws.count(), 1);
    }
}

TEST_F(MainformTest, ARewriteWithTheSameTextStillTakesTheBoxValue)
{
    ChooseFromMenu(Qt::Key_O, Qt::Key_H);
    TypeInto(0, "1234567.4");
    // Brings the box to the text that the second press will write again.
    QTest::mouseClick(DownButton(0), Qt::LeftButton);
    EXPECT_EQ(Box(0)->text(), " 1234567");
    EXPECT_EQ(Setting(0), 1234567.0f);
    // 1234567 - 0.09, cut to tenths, is 1234566.75: written " 1234567" again.
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    QTest::mouseClick(DownButton(0), Qt::LeftButton);
    EXPECT_EQ(Box(0)->text(), " 1234567");
    // QLineEdit emits textChanged only when the text differs, so that signal cannot carry this
    // update. Without another path the setting would stay at 1234566.75 while the box reads
    // 1234567.
    EXPECT_EQ(Setting(0), 1234567.0f);
    EXPECT_EQ(draws.count(), 1);
}

TEST_F(MainformTest, TypingStoresEachEditAndDrawsOnlyOnChange)
{
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    TypeInto(0, "0");  // " 0" emptied, then "0": both read 0
    EXPECT_EQ(draws.count(), 0);

    TypeInto(0, "12");
    EXPECT_EQ(draws.count(), 2);  // "1", then "12"
    EXPECT_EQ(Setting(0), 12.0f);
    EXPECT_EQ(Box(0)->text(), "12");  // kept as typed, without the leading space

    Box(0)->selectAll();
    QTest::keyClick(Box(0), Qt::Key_Delete);
    EXPECT_EQ(Setting(0), 0.0f);
    EXPECT_EQ(draws.count(), 3);

    draws.clear();
    // "-" and "-0" read as zero too, and negative zero compares equal to zero, so no step of this
    // typing counts as a change.
    TypeInto(0, "-0");
    TypeInto(0, "0.00");
    EXPECT_EQ(draws.count(), 0);

    // A nonzero start gives the emptying something to change.
    TypeInto(1, "3");
    draws.clear();
    TypeInto(1, "abc");
    EXPECT_EQ(Setting(1), 0.0f);
    EXPECT_EQ(draws.count(), 1);  // emptying made it 0; the letters change nothing more
    EXPECT_EQ(Box(1)->text(), "abc");
}

TEST_F(MainformTest, APastedTextOfAnyLengthIsTakenWhole)
{
    // Forty thousand digits: more than a line edit holds by default, and a
    // number beyond the float range.
    const QString digits = QStringLiteral("1") + QString(39999, QLatin1Char('0'));
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    Box(0)->selectAll();
    // insert replaces the selection in one edit, as a paste does, hence a single redraw for forty
    // thousand characters.
    Box(0)->insert(digits);
    EXPECT_EQ(Box(0)->text(), digits);
    EXPECT_EQ(Setting(0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(draws.count(), 1);
    QTest::mouseClick(DownButton(0), Qt::LeftButton);
    // Infinity less a step is still infinity. The text written for it, 1E+39, lies beyond the
    // largest float, about 3.4E+38, and so reads back as infinity.
    EXPECT_EQ(Box(0)->text(), " 1E+39");
    EXPECT_EQ(Setting(0), std::numeric_limits<float>::infinity());
}

TEST_F(MainformTest, MatchingEverySettingFlattensTheTrace)
{
    // Typed in another order than the hidden periods: they cancel all the same.
    TypeInto(0, QString::fromStdString(FormatNumber(Hidden(2))));
    TypeInto(1, QString::fromStdString(FormatNumber(Hidden(0))));
    TypeInto(2, QString::fromStdString(FormatNumber(Hidden(1))));
    // The grab covers the whole widget, border included, so contentsRect indexes it directly at a
    // pixel ratio of 1.
    const QImage plot = form.Picture1->grab().toImage();
    const QRect inside = form.Picture1->contentsRect();
    const QRgb trace = qRgb(0, 255, 0);
    int rowsWithTrace = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int greens = 0;
        for (int x = inside.left(); x <= inside.right(); ++x) greens += plot.pixel(x, y) == trace ? 1 : 0;
        if (greens > 0) {
            ++rowsWithTrace;
            // A flat trace fills its row from edge to edge; any remaining wave would spread over
            // several partly green rows.
            EXPECT_EQ(greens, inside.width()) << "row " << y;
        }
    }
    EXPECT_EQ(rowsWithTrace, 1);
}

TEST_F(MainformTest, TabWalksTheFormOrderOverVisibleControls)
{
    for (int k = 0; k < 3; ++k) ChooseFromMenu(Qt::Key_O, Qt::Key_A);
    ChooseFromMenu(Qt::Key_G, Qt::Key_S);  // shown solution boxes are still skipped
    // Waves 4 and 5 go down, up, box; the others go box, up, down. The plot stands at both ends,
    // so the last step checks that the order comes round.
    const std::vector<QWidget*> walk = {
        form.Picture1, Box(0), UpButton(0), DownButton(0), Box(1), UpButton(1), DownButton(1),
        Box(2), UpButton(2), DownButton(2), DownButton(3), UpButton(3), Box(3), DownButton(4),
        UpButton(4), Box(4), Box(5), UpButton(5), DownButton(5), form.Picture1};
    ActivateForm();
    form.Picture1->setFocus();
    for (std::size_t k = 1; k < walk.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), walk[k]) << "step " << k;
    }

    for (int k = 0; k < 5; ++k) ChooseFromMenu(Qt::Key_O, Qt::Key_R);
    const std::vector<QWidget*> one = {form.Picture1, Box(0), UpButton(0), DownButton(0), form.Picture1};
    // QApplication::focusWidget is null while no window is active, and the loop sends its keys to
    // that widget.
    ActivateForm();
    form.Picture1->setFocus();
    for (std::size_t k = 1; k < one.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), one[k]) << "step " << k;
    }
}

// Space or Return on the plot, or a click on it, presses it: the trace is
// said again, each time, and nothing else changes.  Other keys do nothing.
TEST_F(MainformTest, PressingThePlotSaysTheTraceAgain)
{
    // A copy, so the comparison at the end is with the state before the presses.
    const PuzzleState before = form.Flow().State();
    const QString trace = form.Picture1->accessibleDescription();
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    Heard heard(form);
    form.Picture1->setFocus();
    QTest::keyClicks(form.Picture1, "12abc");
    QTest::keyClick(form.Picture1, Qt::Key_Return, Qt::ControlModifier);
    // Checked before the real presses, so that the four entries expected below can come from them
    // alone.
    EXPECT_TRUE(heard.words.empty());
    QTest::keyClick(form.Picture1, Qt::Key_Space);
    QTest::keyClick(form.Picture1, Qt::Key_Return);
    // Keypad Enter arrives with a modifier of its own and still has to count as a press, unlike
    // Return with Control.
    QTest::keyClick(form.Picture1, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::mouseClick(form.Picture1, Qt::LeftButton);
    EXPECT_EQ(heard.words, std::vector<QString>(4, trace));
    EXPECT_EQ(draws.count(), 0);
    EXPECT_EQ(form.Flow().State().periodSetting, before.periodSetting);
    EXPECT_EQ(form.Picture1->accessibleDescription(), trace);
}

// The load's words are said once the window is shown and active, where a
// screen reader follows the player, not before, and only once.
TEST(MainformLoad, SaysTheNewGameOnceTheWindowIsShownAndActive)
{
    Mainform form;
    // Listening starts before the first show, so words said too early would be caught as well.
    Heard heard(form);
    EXPECT_TRUE(form.Notice()->accessibleName().isEmpty()) << "said before the window showed";
    for (int k = 0; k < 2; ++k) {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        const std::vector<QString> said = {"New game, 3 waves, whole periods. " + form.Picture1->accessibleDescription()};
        // The list is not cleared between passes, so a repeat on the second showing would add an
        // entry and fail.
        EXPECT_EQ(heard.words, said);
        form.hide();
    }
}

TEST(MainformTimer, DrawsOnceAfterLoadingAndNeverAgain)
{
    Mainform form;
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 100);
    form.show();
    // Five intervals of 100 ms: a timer that kept running would have drawn again by then.
    QTest::qWait(500);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(draws.count(), 1);
}

TEST_F(MainformTest, AnUncoveredWindowShowsTheTraceAgain)
{
    const QRect inside = form.Picture1->contentsRect();
    const auto tracePixels = [&] {
        const QImage plot = form.Picture1->grab().toImage();
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) count += plot.pixel(x, y) == qRgb(0, 255, 0);
        }
        return count;
    };
    const int before = tracePixels();
    // A flat trace has exactly one green pixel per column; more than that proves a real wave is
    // there to be lost.
    EXPECT_GT(before, inside.width());
    form.hide();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(tracePixels(), before);
}

TEST(MainformExit, ExitClosesTheWindow)
{
    Mainform form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Item(form, "ExitMenu")->trigger();
    // No events are processed after the trigger, so the window has to close within that call.
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace kymora

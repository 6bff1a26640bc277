// The game as a player meets it without the mouse or without sight of the
// plot: the trace in words, the keys on the arrows, the revealed periods.
#include "ui/mainform.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "ui/plot_area.h"
#include "ui/common_dialog.h"
#include "ui/help_viewer.h"
#include "ui/trace_notice.h"
#include "model/number_text.h"
#include "tests/ui/shown_mainform.h"

namespace kymora {
namespace {

const QString kFlat = QStringLiteral("The trace is flat on the centre line.");

class MainformAccessTest : public ShownMainformTest {
protected:
    QLineEdit* Box(int i) { return form.period[static_cast<std::size_t>(i)]; }
    QPushButton* UpButton(int i) { return form.Up[static_cast<std::size_t>(i)]; }
    QPushButton* DownButton(int i) { return form.Down[static_cast<std::size_t>(i)]; }
    QString Description() { return form.Picture1->accessibleDescription(); }
    QString Announced() { return form.Notice()->accessibleName(); }

    void TypeInto(int i, const QString& text)
    {
        Box(i)->setFocus();
        Box(i)->selectAll();
        QTest::keyClick(Box(i), Qt::Key_Delete);
        QTest::keyClicks(Box(i), text);
    }
    QString HiddenText(int i)
    {
        return QString::fromStdString(FormatNumber(form.Flow().State().solution[static_cast<std::size_t>(i)]));
    }
};

TEST_F(MainformAccessTest, PlotAndControlsDescribeTheTraceAsItChanges)
{
    const QString fresh = Description();
    EXPECT_TRUE(fresh.startsWith("The trace reaches ")) << fresh.toStdString();
    EXPECT_EQ(Announced(), "New game, 3 waves, whole periods. " + fresh);

    // Matching one wave leaves a smaller trace; matching all of them, in any
    // order, leaves it flat.
    TypeInto(2, HiddenText(0));
    const QString half = Description();
    EXPECT_NE(half, fresh);
    EXPECT_NE(half, kFlat);
    TypeInto(0, HiddenText(1));
    TypeInto(1, HiddenText(2));
    EXPECT_EQ(Description(), kFlat);
    EXPECT_EQ(Announced(), kFlat);

    // A setting beyond the float range leaves no trace to draw.
    TypeInto(0, "1e39");
    EXPECT_EQ(Description(), "The plot shows no trace.");

    // Typing says the trace alone; the menu commands say what they did.
    EXPECT_EQ(Announced(), Description());
    Item(form, "NewGameMenu")->trigger();
    EXPECT_TRUE(Description().startsWith("The trace reaches ")) << Description().toStdString();
    EXPECT_EQ(Announced(), "New game, 3 waves, whole periods. " + Description());
    Item(form, "ShowSolutionMenu")->trigger();
    EXPECT_EQ(Announced(), QStringLiteral("Hidden periods %1, %2, %3.")
                               .arg(HiddenText(0).trimmed(), HiddenText(1).trimmed(), HiddenText(2).trimmed()));
}

TEST_F(MainformAccessTest, TheNoticeIsANotificationAndThePlotAChart)
{
    const QWidget* notice = form.Notice();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(notice));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Notification);
    EXPECT_EQ(face->text(QAccessible::Name), Announced());
    EXPECT_TRUE(face->text(QAccessible::Name).endsWith(Description()));
    EXPECT_TRUE(notice->size().isEmpty());
    EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);

    // The plot is a chart named for what it shows, described in words.
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(form.Picture1);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->role(), QAccessible::Chart);
    EXPECT_EQ(plot->text(QAccessible::Name), "Difference trace");
    EXPECT_EQ(plot->text(QAccessible::Description), Description());
}

TEST_F(MainformAccessTest, TheHelpViewerIsAWindowNamedByItsTitle)
{
    Item(form, "StartHelpMenu")->trigger();
    HelpViewer* viewer = form.CommonDialog1->Viewer();
    ASSERT_NE(viewer, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(viewer);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), viewer->windowTitle());
}

TEST_F(MainformAccessTest, EnterReturnAndSpacePressAFocusedArrow)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    float expected = 0.0f;
    int changes = 0;
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(key);
        UpButton(0)->setFocus();
        QSignalSpy draws(&form, &Mainform::graphDrawn);
        const QString before = Description();
        QTest::keyClick(UpButton(0), key, modifiers);
        expected += 1.0f;
        EXPECT_EQ(form.Flow().State().periodSetting[0], expected);
        EXPECT_EQ(Box(0)->text(), QString::fromStdString(FormatNumber(expected)));
        EXPECT_EQ(draws.count(), 1);
        // The new period and trace are announced (what a screen reader
        // makes of it is tested over AT-SPI).
        EXPECT_EQ(Announced(), QStringLiteral("Wave 1 period %1. ").arg(expected) + Description());
        changes += Description() != before ? 1 : 0;
    }
    // Settings 0 to 3 leave four different traces; their words differ too.
    EXPECT_GT(changes, 0);

    // Return with a modifier, and on anything but an arrow, steps nothing.
    QTest::keyClick(UpButton(0), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(Box(1), Qt::Key_Return);
    EXPECT_EQ(form.Flow().State().periodSetting[0], expected);
    EXPECT_EQ(form.Flow().State().periodSetting[1], 0.0f);
}

// Assistive technology's press of an arrow is one step, however quickly
// the presses follow each other, and each is said.
TEST_F(MainformAccessTest, EachAccessiblePressOfAnArrowStepsOnce)
{
    QAccessibleInterface* arrow = QAccessible::queryAccessibleInterface(UpButton(0));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->role(), QAccessible::Button);
    EXPECT_EQ(arrow->text(QAccessible::Name), "Raise wave 1 period");
    QWidget* focused = QApplication::focusWidget();
    QAccessibleActionInterface* actions = arrow->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy draws(&form, &Mainform::graphDrawn);
    Heard heard(form);
    for (int k = 0; k < 20; ++k) actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form.Flow().State().periodSetting[0], 4.0f);  // up to 15, round to 0, up to 4
    EXPECT_EQ(Box(0)->text(), " 4");
    EXPECT_EQ(draws.count(), 20);
    ASSERT_EQ(heard.words.size(), 20u);
    EXPECT_EQ(heard.words.back(), "Wave 1 period 4. " + Description());
    EXPECT_EQ(QApplication::focusWidget(), focused);
}

// Whatever changes a setting box's text, other than the game's own write,
// is typed: the setting follows the text and the trace is said.
TEST_F(MainformAccessTest, EveryWayOfChangingABoxIsTyping)
{
    const auto editable = [this] {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Box(0));
        EXPECT_NE(box->editableTextInterface(), nullptr);
        return box;
    };
    const struct {
        const char* how;
        std::function<void()> change;
        const char* text;
    } cases[] = {
        {"keys", [this] { TypeInto(0, "7"); }, "7"},
        {"paste", [this] { Box(0)->selectAll(); Box(0)->insert("2.5"); }, "2.5"},
        {"undo", [this] { Box(0)->undo(); }, "7"},
        {"accessible text", [&] { editable()->setText(QAccessible::Value, "2"); }, "2"},
        {"accessible insertion", [&] { editable()->editableTextInterface()->insertText(1, "3"); }, "23"},
        {"accessible deletion", [&] { editable()->editableTextInterface()->deleteText(0, 1); }, "3"},
        {"accessible replacement", [&] { editable()->editableTextInterface()->replaceText(0, 1, "11"); }, "11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Heard heard(form);
        QSignalSpy draws(&form, &Mainform::graphDrawn);
        c.change();
        EXPECT_EQ(Box(0)->text(), c.text);
        EXPECT_EQ(form.Flow().State().periodSetting[0], QString::fromLatin1(c.text).toFloat());
        EXPECT_GE(draws.count(), 1);
        ASSERT_FALSE(heard.words.empty());
        EXPECT_EQ(heard.words.back(), Description());
    }
    // The next arrow press steps from what the box shows.
    QTest::mouseClick(UpButton(0), Qt::LeftButton);
    EXPECT_EQ(Box(0)->text(), " 12");
}

// The contrast ratio of two colours as the accessibility guidelines define
// it, from 1 (the same) to 21 (black on white).
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between the text of a rendered box and its face:
// the face is read just inside the border at the left, where the
// right-aligned text never reaches.
double TextContrast(QLineEdit* box)
{
    const QImage image = box->grab().toImage();
    const QRgb face = image.pixel(4, image.height() / 2);
    double best = 1.0;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = image.width() / 2; x < image.width() - 3; ++x) best = std::max(best, Contrast(image.pixel(x, y), face));
    }
    return best;
}

TEST_F(MainformAccessTest, RevealedPeriodsAreReadableButStayOutOfReach)
{
    Item(form, "ShowSolutionMenu")->trigger();
    QLineEdit* solution = Box(6);
    ASSERT_TRUE(solution->isVisible());
    ASSERT_EQ(solution->text(), HiddenText(0));
    EXPECT_GE(TextContrast(solution), 4.5);
    EXPECT_GE(TextContrast(Box(0)), 4.5);  // a setting box, for comparison
    EXPECT_FALSE(solution->isEnabled());
    EXPECT_TRUE(solution->isReadOnly() || !solution->isEnabled());

    // The colours come from the palette: a dark one gives light text.
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(40, 40, 40));
        dark.setColor(group, QPalette::Base, QColor(30, 30, 30));
        dark.setColor(group, QPalette::Text, QColor(230, 230, 230));
        dark.setColor(group, QPalette::WindowText, QColor(230, 230, 230));
    }
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(90, 90, 90));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_GE(TextContrast(solution), 4.5);
    EXPECT_EQ(solution->palette().color(QPalette::Disabled, QPalette::Text), QColor(230, 230, 230));
    QApplication::setPalette(original);
    QApplication::processEvents();
    EXPECT_GE(TextContrast(solution), 4.5);
}

}  // namespace
}  // namespace kymora

// The Help menu's two commands on the running game window.  No help file is
// kept beside this test program, so the help command meets a missing file.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "ui/about_kymora.h"
#include "ui/common_dialog.h"
#include "ui/help_viewer.h"
#include "ui/plot_area.h"
#include "ui/mainform.h"
#include "tests/ui/shown_mainform.h"

namespace kymora {
namespace {

// Everything of the game a player can see or change.
struct GameSnapshot {
    PuzzleState state;
    std::vector<QString> texts;
    std::vector<bool> shown;
    bool addEnabled = false;
    bool removeEnabled = false;
    bool highFidelityChecked = false;

    static GameSnapshot Of(const Mainform& form)
    {
        GameSnapshot s{form.Flow().State(), {}, {}, Item(form, "AddWaveMenu")->isEnabled(), Item(form, "RemoveWaveMenu")->isEnabled(),
                       Item(form, "HighFidelityMenu")->isChecked()};
        for (const QLineEdit* box : form.period) {
            s.texts.push_back(box->text());
            s.shown.push_back(!box->isHidden());
        }
        return s;
    }

    void ExpectSameAs(const GameSnapshot& other) const
    {
        EXPECT_EQ(state.waveCount, other.state.waveCount);
        EXPECT_EQ(state.solution, other.state.solution);
        EXPECT_EQ(state.periodSetting, other.state.periodSetting);
        EXPECT_EQ(state.highFidelity, other.state.highFidelity);
        EXPECT_EQ(texts, other.texts);
        EXPECT_EQ(shown, other.shown);
        EXPECT_EQ(addEnabled, other.addEnabled);
        EXPECT_EQ(removeEnabled, other.removeEnabled);
        EXPECT_EQ(highFidelityChecked, other.highFidelityChecked);
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintCounter() override { widget_->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;

private:
    QWidget* widget_;
};

class HelpMenuTest : public ShownMainformTest {
protected:
    // Chooses About Kymora and runs `whileOpen` while the box is up; then
    // closes the box as its close button does.
    void WithAboutOpen(const std::function<void(AboutKymora*)>& whileOpen)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            auto* box = qobject_cast<AboutKymora*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                ADD_FAILURE() << "the About box is not open";
                return;
            }
            whileOpen(box);
            box->close();
        });
        Item(form, "AboutMenu")->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box is still open";
    }

    // Input as the window system delivers it, to the game's window.
    void ClickOnForm(QWidget* target)
    {
        const QPoint at = target->mapTo(&form, target->rect().center());
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
    }
    void KeyToForm(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(form.windowHandle(), key, modifiers);
    }
};

TEST_F(HelpMenuTest, TheGameTakesNoInputWhileTheAboutBoxIsOpenButStillRepaints)
{
    // Give the game something to lose: a changed setting and the solution row.
    QTest::mouseClick(form.Up[0], Qt::LeftButton);
    Item(form, "ShowSolutionMenu")->trigger();
    ASSERT_EQ(form.Flow().State().periodSetting[0], 1.0f) << "a click on the form does reach it";
    const GameSnapshot before = GameSnapshot::Of(form);

    WithAboutOpen([&](AboutKymora* box) {
        EXPECT_EQ(box->Label2->text(), "Kymora version 1.1");
        EXPECT_TRUE(form.isEnabled());

        ClickOnForm(form.Up[0]);
        ClickOnForm(form.Down[1]);
        ClickOnForm(form.period[2]);
        KeyToForm(Qt::Key_5);
        KeyToForm(Qt::Key_G, Qt::AltModifier);  // Game menu, then New Game
        KeyToForm(Qt::Key_N);
        KeyToForm(Qt::Key_O, Qt::AltModifier);  // Options menu, then Add Wave
        KeyToForm(Qt::Key_A);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        GameSnapshot::Of(form).ExpectSameAs(before);

        // A redraw asks the plot for a paint of its own; it must get one
        // while the modal box runs its event loop.
        PaintCounter paints(form.Picture1);
        form.Picture1->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 2000)) << "the plot was not repainted";
    });

    GameSnapshot::Of(form).ExpectSameAs(before);
    // The same input reaches the game once the box is closed.
    ClickOnForm(form.Up[0]);
    EXPECT_EQ(form.Flow().State().periodSetting[0], 2.0f);
    ActivateForm();
    KeyToForm(Qt::Key_O, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+O did not open the Options menu";
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    EXPECT_EQ(form.Flow().State().waveCount, 4);
}

TEST_F(HelpMenuTest, EveryAboutCommandShowsAFreshBox)
{
    const GameSnapshot before = GameSnapshot::Of(form);
    QPointer<AboutKymora> first;
    QStringList firstTexts;
    WithAboutOpen([&](AboutKymora* box) {
        first = box;
        EXPECT_EQ(box->parentWidget(), nullptr) << "the box names no owner";
        for (const QLabel* label : box->findChildren<QLabel*>()) firstTexts << label->text();
    });
    EXPECT_TRUE(first.isNull()) << "closing did not destroy the box";

    WithAboutOpen([&](AboutKymora* box) {
        QStringList texts;
        for (const QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
        EXPECT_EQ(texts, firstTexts);
    });
    GameSnapshot::Of(form).ExpectSameAs(before);
}

TEST_F(HelpMenuTest, WithoutAHelpFileTheHelpCommandLeavesTheGameRunningUnchanged)
{
    ASSERT_EQ(FindHelpFile(QStringLiteral("Zedida.riz"), QCoreApplication::applicationDirPath()), QString())
        << "this test needs no help file where the viewer looks";
    const GameSnapshot before = GameSnapshot::Of(form);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Item(form, "StartHelpMenu")->trigger();
        HelpViewer* viewer = form.CommonDialog1->Viewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_TRUE(viewer->Browser()->toPlainText().contains("could not be found"));
        EXPECT_EQ(form.CommonDialog1->HelpFile, "Zedida.riz");
        EXPECT_EQ(form.CommonDialog1->HelpCommand, CommonDialog::HelpContents);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        GameSnapshot::Of(form).ExpectSameAs(before);
    }

    ActivateForm();
    ClickOnForm(form.Up[1]);
    EXPECT_EQ(form.Flow().State().periodSetting[1], 1.0f) << "the game no longer answers";
}

}  // namespace
}  // namespace kymora

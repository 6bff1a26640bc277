// A long seeded random play of the real window: arrow clicks and
// accessible presses, typing, pasting and accessible setting of sensible
// and malformed text, every command of the command table, resizes and
// repaints.  After every action the window must show the form the flow
// gave, and the controls must say what the state says.
//
// The seed comes from KYMORA_RANDOM_PLAY_SEED (a fixed default otherwise)
// and is printed with any failure, so a failing run can be replayed; the
// number of actions from KYMORA_RANDOM_PLAY_ACTIONS (at least the default).
#include "ui/mainform.h"

#include <QAccessible>
#include <QAction>
#include <QTimer>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "flow/form_commands.h"
#include "model/number_text.h"
#include "tests/ui/shown_mainform.h"
#include "ui/common_dialog.h"
#include "ui/help_viewer.h"
#include "ui/plot_area.h"

namespace kymora {
namespace {

constexpr std::uint32_t kDefaultSeed = 20240501;
constexpr long kDefaultActions = 10000;

std::uint32_t SeedFromEnvironment()
{
    bool ok = false;
    const auto seed = qEnvironmentVariable("KYMORA_RANDOM_PLAY_SEED").toUInt(&ok);
    return ok ? seed : kDefaultSeed;
}

long ActionsFromEnvironment()
{
    bool ok = false;
    const long actions = qEnvironmentVariable("KYMORA_RANDOM_PLAY_ACTIONS").toLong(&ok);
    return ok && actions > kDefaultActions ? actions : kDefaultActions;
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

std::string Exactly(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

QString Written(float v) { return QString::fromStdString(FormatNumber(v)); }
float ReadBack(const QString& text) { return static_cast<float>(ParseNumber(text.toStdString())); }

// Text a player might type or paste, sensible or not.
class TextMaker {
public:
    explicit TextMaker(std::mt19937& random) : random_(random) {}

    QString Next()
    {
        static const char* const kFixed[] = {
            "0", "-0", "0.00", "15", "14.9", ".5", "-.25", "3.14", "12", "1234567.4", "  7 ", "1 2",
            "1e39", "-1e39", "1e38", "3.4028236e38", "1e308", "1e400", "-1e400", "9e999999999999", "1e-400",
            "1E+", "1e-5x", "2.5e1", "&HFFFF", "&H8000", "&H7FFF", "&H1FFFFFFFF", "&HFFFFFFFF", "&O777",
            "&O177777", "&H", "&O", "&hff", "&Z1", "abc", "e", "E5", "inf", "-inf", "nan", "NaN", "Infinity",
            "+", "-", ".", "-.", "1,5", "1.2.3", "--1", "+-1", "\t3\n"};
        switch (Pick(8)) {
        case 0:
        case 1:
            return QString::fromUtf8(kFixed[Pick(std::size(kFixed))]);
        case 2:  // a tenth within or just beyond the game's range
            return QString::number(static_cast<double>(Pick(200)) / 10.0 - 2.0);
        case 3:  // many digits
            return RandomFrom("0123456789", 50 + Pick(600)) + (Pick(2) != 0 ? "e" + QString::number(Pick(700)) : "");
        case 4:  // non-ASCII, including digits of other scripts
            return RandomFrom(QStringLiteral("é٣１２€ß漢字\u00a0🙂ｅ"), 1 + Pick(6)) + RandomFrom("0123456789.", Pick(4));
        case 5:  // a short mix of everything that may start a number
            return RandomFrom("0123456789.+-eE&HO ", 1 + Pick(12));
        case 6:  // letters and punctuation
            return RandomFrom("abcdefxyzABCDEFXYZ!?,;:'\"/\\()[]{}<>=_*%$#@~`|^", 1 + Pick(20));
        default:  // a long paste
            return RandomFrom("0123456789.eE-+ &Habc", 200 + Pick(2000));
        }
    }

private:
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    QString RandomFrom(const QString& alphabet, std::size_t length)
    {
        // Pick whole characters, surrogate pairs included.
        QList<QString> chars;
        for (qsizetype k = 0; k < alphabet.size(); ++k) {
            if (alphabet[k].isHighSurrogate() && k + 1 < alphabet.size()) {
                chars.append(alphabet.mid(k, 2));
                ++k;
            } else {
                chars.append(alphabet.mid(k, 1));
            }
        }
        QString text;
        for (std::size_t k = 0; k < length; ++k) text += chars[static_cast<qsizetype>(Pick(static_cast<std::size_t>(chars.size())))];
        return text;
    }

    std::mt19937& random_;
};

class RandomPlayTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open()); }

    // A fresh game window, as the program opens at its start.
    void Open()
    {
        form = std::make_unique<Mainform>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        programWrote.fill(true);
    }

    const PuzzleState& State() const { return form->Flow().State(); }

    // The window shows the form the flow gave last, every part of it.
    void CheckShown()
    {
        const FormState& shown = form->Flow().Form();
        for (int i = 0; i < kPeriodBoxes; ++i) {
            const QLineEdit* box = form->period[At(i)];
            ASSERT_EQ(box->text().toStdString(), shown.period[At(i)].text) << "box " << i;
            ASSERT_EQ(!box->isHidden(), shown.period[At(i)].visible) << "box " << i;
            ASSERT_EQ(box->isEnabled(), shown.period[At(i)].enabled) << "box " << i;
        }
        for (int i = 0; i < kMaxWaves; ++i) {
            ASSERT_EQ(!form->Up[At(i)]->isHidden(), shown.arrowsVisible[At(i)]) << "up arrow " << i;
            ASSERT_EQ(!form->Down[At(i)]->isHidden(), shown.arrowsVisible[At(i)]) << "down arrow " << i;
        }
        for (std::size_t k = 0; k < form_commands::kItemCount; ++k) {
            const QAction* item = Item(*form, form_commands::kItems[k].name);
            ASSERT_EQ(item->isEnabled(), shown.items[k].enabled) << form_commands::kItems[k].name;
            ASSERT_EQ(item->isChecked(), shown.items[k].checked) << form_commands::kItems[k].name;
        }
        ASSERT_EQ(form->Picture1->accessibleDescription().toStdString(), shown.plotDescription);
        ASSERT_EQ(form->Timer1->isActive(), shown.timerEnabled);
    }

    // The rules that tie the controls to the state.
    void CheckControls()
    {
        const PuzzleState& state = State();
        ASSERT_GE(state.waveCount, 1);
        ASSERT_LE(state.waveCount, 6);
        const bool solutionShown = !form->period[At(kFirstSolutionBox)]->isHidden();
        for (int i = 0; i < 6; ++i) {
            const bool inPlay = i < state.waveCount;
            ASSERT_EQ(!form->period[At(i)]->isHidden(), inPlay) << "setting box " << i;
            ASSERT_EQ(!form->Up[At(i)]->isHidden(), inPlay) << "up arrow " << i;
            ASSERT_EQ(!form->Down[At(i)]->isHidden(), inPlay) << "down arrow " << i;
            if (!inPlay) continue;

            const QString text = form->period[At(i)]->text();
            const float setting = state.periodSetting[At(i)];
            const auto shown = [&] {
                return "box " + std::to_string(i) + " shows '" + text.left(80).toStdString() + "', setting " +
                       Exactly(setting);
            };
            // What the program wrote is the setting's own text; and whoever
            // wrote it, the setting is what the text reads back as.
            if (programWrote[At(i)]) {
                ASSERT_EQ(text, Written(setting)) << shown();
            }
            ASSERT_EQ(ReadBack(text), setting) << shown();

            // The solution shows for every wave in play or for none.
            QLineEdit* hidden = form->period[At(i + 6)];
            ASSERT_EQ(!hidden->isHidden(), solutionShown) << "solution box " << i;
            if (solutionShown) {
                ASSERT_EQ(hidden->text(), Written(state.solution[At(i)])) << "solution box " << i;
            }
        }
        for (int i = 6; i < 12; ++i) {
            ASSERT_FALSE(form->period[At(i)]->isEnabled()) << "solution box " << i - 6;
            if (i - 6 >= state.waveCount) {
                ASSERT_TRUE(form->period[At(i)]->isHidden()) << "solution box " << i - 6;
            }
        }
        ASSERT_EQ(Item(*form, "AddWaveMenu")->isEnabled(), state.waveCount < 6);
        ASSERT_EQ(Item(*form, "RemoveWaveMenu")->isEnabled(), state.waveCount > 1);
        ASSERT_TRUE(Item(*form, "HighFidelityMenu")->isCheckable());
        ASSERT_EQ(Item(*form, "HighFidelityMenu")->isChecked(), state.highFidelity);
    }

    // A command that ended in a new game: fresh hidden periods, every
    // setting in play written as 0, the solution row hidden.
    void CheckNewGame()
    {
        const PuzzleState& state = State();
        for (int i = 0; i < state.waveCount; ++i) {
            const float hidden = state.solution[At(i)];
            ASSERT_EQ(state.periodSetting[At(i)], 0.0f) << "setting " << i;
            ASSERT_EQ(form->period[At(i)]->text(), " 0") << "box " << i;
            ASSERT_TRUE(hidden >= (state.highFidelity ? 0.1f : 1.0f) && hidden <= 15.0f) << hidden;
            if (i > 0) {
                ASSERT_GE(state.solution[At(i - 1)], hidden) << "hidden periods out of order";
            }
        }
        ASSERT_TRUE(form->period[At(kFirstSolutionBox)]->isHidden());
    }

    // Row `row` of the command table, chosen from its menu as a player
    // would: only when it is enabled.  A window it opens is closed again
    // as the player would close it; a window it closes gives way to a new
    // run of the program.
    void Command(std::size_t row, std::string& what)
    {
        QAction* item = Item(*form, form_commands::kItems[row].name);
        what = item->objectName().toStdString();
        if (!item->isEnabled()) return;  // a player cannot choose it
        const PuzzleState before = State();
        std::array<QString, kMaxWaves> texts;
        for (int i = 0; i < kMaxWaves; ++i) texts[At(i)] = form->period[At(i)]->text();
        // A modal window runs its own loop inside the command; it is closed
        // from there.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer.start();
        item->trigger();
        QApplication::processEvents();
        closer.stop();
        if (HelpViewer* viewer = form->CommonDialog1->Viewer()) viewer->close();
        if (!form->isVisible()) {
            what += " (the window closed; the program starts again)";
            ASSERT_NO_FATAL_FAILURE(Open());
            return;
        }
        // What the game wrote into a box is its own text.
        for (int i = 0; i < kMaxWaves; ++i) {
            if (form->period[At(i)]->text() != texts[At(i)]) programWrote[At(i)] = true;
        }
        const PuzzleState& after = State();
        if (after.waveCount != before.waveCount || after.highFidelity != before.highFidelity ||
            after.solution != before.solution) {
            ASSERT_NO_FATAL_FAILURE(CheckNewGame()) << what;
            programWrote.fill(true);
        }
    }

    void ClickArrow(int i, bool up)
    {
        PuzzleState expected = State();
        const float stepped = up ? expected.StepUp(i) : expected.StepDown(i);
        const QString before = form->period[At(i)]->text();
        QPushButton* arrow = up ? form->Up[At(i)] : form->Down[At(i)];
        if (rng() % 3 == 0) {
            // As assistive technology presses it.
            QAccessible::queryAccessibleInterface(arrow)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        } else {
            QTest::mouseClick(arrow, Qt::LeftButton);
        }
        // The box shows the stepped value in seven digits, and the setting
        // is what they read back as: only a value of more than 7 digits
        // comes back other than it was stepped to.
        const float after = State().periodSetting[At(i)];
        ASSERT_TRUE(after == ReadBack(Written(stepped)))
            << (up ? "up" : "down") << " from '" << before.toStdString() << "' gave " << Exactly(after)
            << ", expected " << Exactly(stepped);
        programWrote[At(i)] = true;
    }

    // Key by key; characters beyond ASCII arrive as key events that carry
    // only their text, as from an input method.
    static void TypeKeys(QLineEdit* box, const QString& text)
    {
        for (qsizetype k = 0; k < text.size(); ++k) {
            const QChar c = text[k];
            if (c == u'\t' || c == u'\n') {
                QTest::keyClick(box, c == u'\t' ? Qt::Key_Tab : Qt::Key_Return);
                continue;
            }
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
                QTest::keyClick(box, static_cast<char>(c.unicode()));
                continue;
            }
            const qsizetype length = c.isHighSurrogate() && k + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(k, length), Qt::NoModifier);
            k += length - 1;
        }
    }

    void Type(int i, const QString& text)
    {
        QLineEdit* box = form->period[At(i)];
        programWrote[At(i)] = false;
        if (rng() % 5 == 0) {
            // As assistive technology sets a text.
            QAccessible::queryAccessibleInterface(box)->setText(QAccessible::Value, text);
            return;
        }
        QTest::mouseClick(box, Qt::LeftButton);
        switch (rng() % 4) {
        case 0:  // replace everything
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            break;
        case 1:  // take a few characters away first
            for (int k = static_cast<int>(rng() % 4); k >= 0; --k) QTest::keyClick(box, Qt::Key_Backspace);
            break;
        default:  // add to what is there, wherever the click left the cursor
            break;
        }
        if (text.size() > 40) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            TypeKeys(box, text);
        }
    }

    // One random action; `what` says which, for the failure message.
    void Act(TextMaker& texts, std::string& what)
    {
        const int waves = State().waveCount;
        const int wave = static_cast<int>(rng() % static_cast<unsigned>(waves));
        const auto roll = static_cast<unsigned>(rng() % 100);
        if (roll < 35) {
            const bool up = roll % 2 == 0;
            what = std::string(up ? "Up(" : "Down(") + std::to_string(wave) + ")";
            ClickArrow(wave, up);
        } else if (roll < 70) {
            const QString text = texts.Next();
            what = "type '" + text.left(60).toStdString() + "' (" + std::to_string(text.size()) + " chars) into " +
                   std::to_string(wave);
            Type(wave, text);
        } else if (roll < 90) {
            // Any command of the table, separators aside.
            std::size_t row = 0;
            do row = rng() % form_commands::kItemCount;
            while (form_commands::kItems[row].IsSeparator());
            Command(row, what);
        } else if (roll < 95) {
            const int width = 120 + static_cast<int>(rng() % 1100);
            const int height = 90 + static_cast<int>(rng() % 800);
            what = "resize to " + std::to_string(width) + "x" + std::to_string(height);
            form->resize(width, height);
            QApplication::processEvents();
        } else {
            what = "repaint";
            form->repaint();
        }
    }

    std::unique_ptr<Mainform> form;
    std::mt19937 rng{SeedFromEnvironment()};
    std::array<bool, 6> programWrote{true, true, true, true, true, true};
};

TEST_F(RandomPlayTest, ControlsFollowTheStateThroughTenThousandRandomActions)
{
    const std::uint32_t seed = SeedFromEnvironment();
    const long actions = ActionsFromEnvironment();
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("random play seed " + std::to_string(seed) + " (set KYMORA_RANDOM_PLAY_SEED to replay)");

    ASSERT_NO_FATAL_FAILURE(CheckShown()) << "at start-up";
    ASSERT_NO_FATAL_FAILURE(CheckControls()) << "at start-up";
    TextMaker texts(rng);
    std::deque<std::string> recent;
    for (long n = 0; n < actions; ++n) {
        std::string what;
        Act(texts, what);
        // Let pending paints run, so that the trace of every state is drawn.
        QApplication::processEvents();
        recent.push_back("action " + std::to_string(n + 1) + " of " + std::to_string(actions) + ": " + what);
        if (recent.size() > 8) recent.pop_front();
        if (HasFatalFailure()) break;
        CheckShown();
        if (HasFatalFailure()) break;
        CheckControls();
        if (HasFatalFailure()) break;
    }
    if (HasFatalFailure()) {
        std::string trail;
        for (const std::string& step : recent) trail += "\n  " + step;
        ADD_FAILURE() << "seed " << seed << "; the last actions, the failing one last:" << trail;
    }
}

}  // namespace
}  // namespace kymora

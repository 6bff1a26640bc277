#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "ui/mainform.h"
#include "ui/trace_notice.h"

namespace kymora {

// A menu or menu item of the window by its name in the command table
// ("GAmeMenu", "NewGameMenu", "dash1"), as the window names them.
inline QMenu* Menu(const Mainform& form, const char* name) { return form.findChild<QMenu*>(QLatin1String(name)); }
inline QAction* Item(const Mainform& form, const char* name) { return form.findChild<QAction*>(QLatin1String(name)); }

// What the window's notice says to a screen reader at once, in order,
// from the moment this is made.
class Heard {
public:
    explicit Heard(const Mainform& form)
    {
        QObject::connect(form.Notice(), &TraceNotice::announced, &receiver_,
                         [this](const QString& text) { words.push_back(text); });
    }

    std::vector<QString> words;

private:
    QObject receiver_;
};

// A game window shown, active and past its start-up timer's one draw, so
// that a test can send it input and count the draws its own actions cause.
class ShownMainformTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ActivateForm();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form.Timer1->isActive(); }, 5000));
    }

    // Makes the game window the active one, through the window system as a
    // click on it would (QApplication::setActiveWindow is deprecated from
    // Qt 6.5 on).  A menu that closed on the offscreen platform stays the
    // active window until then, while the form's QWindow already counts as
    // active through it: hence the wait for the widget itself.
    void ActivateForm()
    {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &form; }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    const PuzzleState& State() const { return form.Flow().State(); }

    Mainform form;
};

}  // namespace kymora

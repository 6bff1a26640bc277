#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/mainform.h"

namespace kymora {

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

    Mainform form;
};

}  // namespace kymora

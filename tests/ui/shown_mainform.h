#pragma once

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
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form.Timer1->isActive(); }, 5000));
    }

    Mainform form;
};

}  // namespace kymora

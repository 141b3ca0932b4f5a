// The common button: pressable only with an action, its cursor, and what a click runs.

#include "core/widgets/button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace velmo {
namespace {

TEST(Button, WithoutAnActionIsDisabledAndKeepsTheArrowCursor)
{
    for (const ButtonVariant variant : {ButtonVariant::plain, ButtonVariant::text,
                                        ButtonVariant::outlined, ButtonVariant::filled}) {
        Button button(QStringLiteral("Save"), {}, ButtonSize::medium, variant);
        EXPECT_FALSE(button.isEnabled());
        EXPECT_FALSE(button.isPressable());
        EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
        button.resize(button.sizeHint());
        QTest::mouseClick(&button, Qt::LeftButton);
    }
}

TEST(Button, AnActionMakesItPressableWithThePointingHand)
{
    int presses = 0;
    Button button(QStringLiteral("Save"), {}, ButtonSize::large, ButtonVariant::filled);
    button.setOnPressed([&] { ++presses; });
    button.resize(button.sizeHint());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    button.setOnPressed({});
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(Button, TheSizeGivesTheHeightAndAPlainButtonIsItsChildAlone)
{
    EXPECT_EQ(Button(QStringLiteral("A"), {}, ButtonSize::small).sizeHint().height(),
              ButtonMetrics::kSmallHeight);
    EXPECT_EQ(Button(QStringLiteral("A"), {}, ButtonSize::large).sizeHint().height(),
              ButtonMetrics::kLargeHeight);

    int presses = 0;
    auto *child = new QLabel(QStringLiteral("Child"));
    child->setFixedSize(30, 20);
    Button plain(child, [&] { ++presses; }, ButtonSize::large, ButtonVariant::plain);
    EXPECT_EQ(plain.sizeHint(), QSize(30, 20));
    plain.resize(plain.sizeHint());
    // A click on the child presses the button.
    QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(plain.child(), child);
}

} // namespace
} // namespace velmo

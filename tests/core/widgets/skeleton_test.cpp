// The loading placeholder: one rounded bone per line of shown text in the theme's placeholder
// colour, and the 300 ms linear fade into the content when loading ends.

#include "core/widgets/parts/skeleton.h"
#include "core/widgets/theme/theme.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace velmo {
namespace {

TEST(Skeleton, EveryLineOfShownTextBecomesABoneUntilLoadingFadesOut)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *title = new QLabel(QStringLiteral("A title"));
    auto *body = new QLabel(QStringLiteral("First line\nSecond line"));
    auto *hidden = new QLabel(QStringLiteral("Not shown"));
    auto *empty = new QLabel(QStringLiteral("  "));
    for (QLabel *label : {title, body, hidden, empty})
        column->addWidget(label);
    hidden->hide();
    Skeleton skeleton(content);
    skeleton.resize(400, 300);
    skeleton.show();
    EXPECT_DOUBLE_EQ(skeleton.coverage(), 0.0);

    skeleton.setLoading(true);
    EXPECT_DOUBLE_EQ(skeleton.coverage(), 1.0);
    const QList<QRectF> bones = skeleton.bones();
    ASSERT_EQ(bones.size(), 3) << "one for the title, two for the body's lines";
    for (const QRectF &bone : bones) {
        EXPECT_GT(bone.width(), 0);
        EXPECT_GT(bone.height(), 0);
    }
    EXPECT_LT(bones[1].bottom(), bones[2].top());

    skeleton.setLoading(false);
    QVariantAnimation &fade = *skeleton.switchAnimation();
    ASSERT_EQ(fade.state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade.duration(), SkeletonMetrics::kSwitchDurationMs);
    EXPECT_EQ(fade.easingCurve().type(), QEasingCurve::Linear);
    fade.setCurrentTime(150);
    EXPECT_DOUBLE_EQ(skeleton.coverage(), 0.5);
    fade.setCurrentTime(SkeletonMetrics::kSwitchDurationMs);
    EXPECT_DOUBLE_EQ(skeleton.coverage(), 0.0);
}

TEST(Skeleton, TheBonesFollowTheThemesBrightness)
{
    EXPECT_EQ(Skeleton::boneColor(Theme::light()), ColorScheme::light().surfaceContainerHighest);
    EXPECT_EQ(Skeleton::boneColor(Theme::dark()), ColorScheme::dark().surfaceContainerHighest);
    EXPECT_NE(Skeleton::boneColor(Theme::light()), Skeleton::boneColor(Theme::dark()));
}

} // namespace
} // namespace velmo

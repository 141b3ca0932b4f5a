#include "features/app/bootstrap_error_app.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTest>

namespace velmo {
namespace {

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("#%1 frame").arg(i));
    return lines;
}

TEST(BootstrapErrorDetails, AddsTheFirstTwelveStackLinesThatAreNotBlank)
{
    QStringList withBlanks = numberedLines(15);
    withBlanks.insert(3, QString());
    withBlanks.insert(7, QStringLiteral("  \t"));
    const QString twelve = numberedLines(12).join(QLatin1Char('\n'));
    struct Case
    {
        const char *name;
        QStringList stack;
        QString expected;
    };
    const Case cases[] = {
        {"15 lines with blanks", withBlanks,
         QStringLiteral("StateError: box is closed\n\n") + twelve},
        {"fewer than 12", numberedLines(2),
         QStringLiteral("StateError: box is closed\n\n#0 frame\n#1 frame")},
        {"no stack", {}, QStringLiteral("StateError: box is closed")},
        {"only blank lines",
         {QString(), QStringLiteral(" ")},
         QStringLiteral("StateError: box is closed")},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(bootstrapErrorDetails(QStringLiteral("StateError: box is closed"), entry.stack),
                  entry.expected)
            << entry.name;
    }
}

QString textOf(const QWidget &page, const char *name)
{
    const auto *label = page.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

TEST(BootstrapErrorApp, ShowsTheFixedTextsAndTheSelectableDetailsInOneNarrowColumn)
{
    BootstrapErrorApp page(QStringLiteral("Exception: persisted state unreadable"),
                           numberedLines(20));
    EXPECT_EQ(textOf(page, "BootstrapErrorTitle"), QStringLiteral("启动失败"));
    EXPECT_EQ(textOf(page, "BootstrapErrorMessage"),
              QStringLiteral("应用初始化时遇到问题，暂时无法进入。"));
    EXPECT_EQ(textOf(page, "BootstrapErrorStepsHeading"), QStringLiteral("请尝试以下步骤："));
    EXPECT_EQ(textOf(page, "BootstrapErrorSteps"),
              QStringLiteral("1. 安装微软 Visual C++ 运行库（VC++ Redistributable x64）\n"
                             "2. 安装 / 更新 WebView2 Runtime\n"
                             "3. 更新显卡驱动后重启电脑\n"
                             "4. 完全退出应用并重新打开"));
    EXPECT_EQ(textOf(page, "BootstrapErrorCaption"),
              QStringLiteral("错误详情（可复制反馈给客服）："));
    EXPECT_EQ(textOf(page, "BootstrapErrorDetails"),
              QStringLiteral("Exception: persisted state unreadable\n\n") +
                  numberedLines(12).join(QLatin1Char('\n')));

    const auto *title = page.findChild<QLabel *>(QStringLiteral("BootstrapErrorTitle"));
    EXPECT_EQ(title->font().pointSizeF(), 22.0);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    const auto *details = page.findChild<QLabel *>(QStringLiteral("BootstrapErrorDetails"));
    EXPECT_TRUE(details->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(details->font().pointSizeF(), 12.0);
    EXPECT_TRUE(QFontInfo(details->font()).fixedPitch());
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("BootstrapErrorIcon"))->size(),
              QSize(48, 48));
    EXPECT_NE(page.findChild<QScrollArea *>(QStringLiteral("BootstrapErrorScroll")), nullptr);

    page.resize(1280, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QPixmap shot = page.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1280, 720));
    const auto *column = page.findChild<QWidget *>(QStringLiteral("BootstrapErrorColumn"));
    EXPECT_LE(column->width(), 520);
    EXPECT_GE(column->width(), 500);
    // Centred across the page.
    const QRect onPage(column->mapTo(&page, QPoint()), column->size());
    EXPECT_LE(std::abs(onPage.center().x() - page.rect().center().x()), 2);
}

} // namespace
} // namespace velmo

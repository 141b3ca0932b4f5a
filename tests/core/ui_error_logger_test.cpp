#include "core/logging/ui_error_logger.h"
#include "core/utils/stack_trace.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QRegularExpression>

namespace velmo {
namespace {

TEST(StackTrace, ListsTheCallersFramesInOrder)
{
    const QStringList lines = currentStackTrace();
    // This test, the test framework and the program's entry at the least.
    ASSERT_GE(lines.size(), 3);
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("#%1 ").arg(i))) << lines[i].toStdString();
        EXPECT_GT(lines[i].size(), QStringLiteral("#%1 ").arg(i).size());
    }
}

TEST(UiErrorLogger, LogsTheToolkitsErrorsWithTheirStackThenPassesEveryMessageOn)
{
    // Stands for the handler installed before, a crash reporter's.
    testing::LogCapture kept;
    installUiErrorLogger();
    installUiErrorLogger();
    const QLoggingCategory toolkit("qt.widgets.layout");
    qCCritical(toolkit).noquote() << QStringLiteral("layout loop in QStackedWidget");
    qCWarning(toolkit).noquote() << QStringLiteral("font not found");
    qCInfo(toolkit).noquote() << QStringLiteral("style changed");

    const QStringList errorLines = kept.linesOf(QStringLiteral("bootstrap"));
    ASSERT_EQ(errorLines.size(), 1);
    const QStringList parts = errorLines[0].split(QLatin1Char('\n'));
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(parts[0], QStringLiteral("layout loop in QStackedWidget"));
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("#0 ")));
    // Every message reaches the kept handler once, as it was, after the error's log line.
    EXPECT_EQ(kept.linesOf(QStringLiteral("qt.widgets.layout")),
              (QStringList{QStringLiteral("layout loop in QStackedWidget"),
                           QStringLiteral("font not found"), QStringLiteral("style changed")}));
    EXPECT_TRUE(kept.lines()[0].startsWith(QStringLiteral("bootstrap: ")));
}

class SilenceDebugPrintsTest : public ::testing::Test
{
protected:
    // Puts the toolkit's own category filter back, which applies the rules afresh.
    void TearDown() override { QLoggingCategory::installFilter(nullptr); }
};

TEST_F(SilenceDebugPrintsTest, SilencesOnlyTheUntaggedDebugPrints)
{
    QLoggingCategory *untagged = QLoggingCategory::defaultCategory();
    ASSERT_TRUE(untagged->isDebugEnabled());
    const QLoggingCategory before("velmo.test.before");

    silenceDebugPrints();
    EXPECT_FALSE(untagged->isDebugEnabled());
    EXPECT_TRUE(untagged->isInfoEnabled());
    EXPECT_TRUE(untagged->isWarningEnabled());
    EXPECT_TRUE(before.isDebugEnabled());
    const QLoggingCategory after("velmo.test.after");
    EXPECT_TRUE(after.isDebugEnabled());
    // The toolkit's own rules still apply: its categories print no debug lines.
    const QLoggingCategory toolkit("qt.velmo.test");
    EXPECT_FALSE(toolkit.isDebugEnabled());
}

TEST_F(SilenceDebugPrintsTest, LeavesTheUntaggedDebugPrintsToTheUsersRules)
{
    for (const char *variable : {"QT_LOGGING_RULES", "QT_LOGGING_CONF"}) {
        qputenv(variable, "velmo.test.unrelated=true");
        silenceDebugPrints();
        qunsetenv(variable);
        EXPECT_TRUE(QLoggingCategory::defaultCategory()->isDebugEnabled()) << variable;
    }
}

} // namespace
} // namespace velmo

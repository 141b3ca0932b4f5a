#include "core/services/app_timezone.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <chrono>
#include <stdexcept>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// A time-zone source whose reads take a set time on the test's clock.
class ScriptedTimezoneSource final : public TimezoneSource
{
public:
    explicit ScriptedTimezoneSource(Clock &clock)
        : m_clock(clock)
    {}

    QCoro::Task<QString> localTimezone() override
    {
        ++reads;
        const QString answer = nextAnswer;
        const bool fail = failNext;
        co_await sleepFor(m_clock, readTime);
        if (fail)
            throw std::runtime_error("zone database unavailable");
        co_return answer;
    }

    int reads = 0;
    QString nextAnswer = QStringLiteral("Europe/Berlin");
    std::chrono::milliseconds readTime = 100ms;
    bool failNext = false;

private:
    Clock &m_clock;
};

class AppTimezoneTest : public ::testing::Test
{
protected:
    testing::FakeClock clock;
    ScriptedTimezoneSource source{clock};
    AppTimezone timezone{source, clock};

    // Runs one refresh to its end.
    void refreshOnce(std::chrono::milliseconds advanceBy)
    {
        QCoro::Task<void> refresh = timezone.refreshAppTimezone();
        clock.advance(advanceBy);
        testing::awaitTask(std::move(refresh));
    }
};

TEST_F(AppTimezoneTest, CallersDuringOneReadShareItAndALaterCallReadsAgain)
{
    EXPECT_EQ(timezone.appTimezone(), std::nullopt);
    QCoro::Task<void> first = timezone.refreshAppTimezone();
    QCoro::Task<void> second = timezone.refreshAppTimezone();
    QCoro::Task<void> waiting = timezone.awaitRefreshInFlight();
    EXPECT_TRUE(timezone.isRefreshing());
    EXPECT_EQ(source.reads, 1);

    clock.advance(100ms);
    testing::awaitTask(std::move(first));
    testing::awaitTask(std::move(second));
    testing::awaitTask(std::move(waiting));
    EXPECT_EQ(timezone.appTimezone(), QStringLiteral("Europe/Berlin"));
    EXPECT_FALSE(timezone.isRefreshing());

    source.nextAnswer = QStringLiteral("Asia/Shanghai");
    refreshOnce(100ms);
    EXPECT_EQ(source.reads, 2);
    EXPECT_EQ(timezone.appTimezone(), QStringLiteral("Asia/Shanghai"));
    // Without a read in flight, waiting for one starts none.
    testing::awaitTask(timezone.awaitRefreshInFlight());
    EXPECT_EQ(source.reads, 2);
}

TEST_F(AppTimezoneTest, AReadOverTheLimitKeepsTheEarlierNameAndDropsItsLateAnswer)
{
    refreshOnce(100ms);
    ASSERT_EQ(timezone.appTimezone(), QStringLiteral("Europe/Berlin"));

    testing::LogCapture log;
    source.nextAnswer = QStringLiteral("America/New_York");
    source.readTime = 5s;
    QCoro::Task<void> refresh = timezone.refreshAppTimezone();
    clock.advance(2999ms);
    EXPECT_TRUE(timezone.isRefreshing());
    clock.advance(1ms);
    testing::awaitTask(std::move(refresh));
    EXPECT_EQ(timezone.appTimezone(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(log.linesOf(QStringLiteral("timezone")),
              QStringList{QStringLiteral("Failed to get IANA timezone: no answer within 3000 ms")});

    clock.advance(2s);
    EXPECT_EQ(timezone.appTimezone(), QStringLiteral("Europe/Berlin"));
}

TEST_F(AppTimezoneTest, AFailedReadIsLoggedAndKeepsTheEarlierName)
{
    refreshOnce(100ms);
    testing::LogCapture log;
    source.failNext = true;
    refreshOnce(100ms);
    EXPECT_EQ(timezone.appTimezone(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(
        log.linesOf(QStringLiteral("timezone")),
        QStringList{QStringLiteral("Failed to get IANA timezone: zone database unavailable")});
}

TEST(SystemTimezoneSource, GivesAKnownIanaName)
{
    const QString name = testing::awaitTask(SystemTimezoneSource().localTimezone());
    EXPECT_TRUE(QTimeZone(name.toUtf8()).isValid()) << name.toStdString();
}

} // namespace
} // namespace velmo

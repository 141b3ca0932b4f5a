#include "core/time/server_clock.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace std::chrono_literals;
using velmo::ServerClock;
using velmo::testing::FakeClock;

namespace {
QString httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}
} // namespace

TEST(ServerClock, CorrectsOnlyByAMinuteOrMore)
{
    struct Case
    {
        std::chrono::milliseconds serverAhead;
        std::chrono::milliseconds expectedOffset;
    };
    const Case cases[] = {{59s, 0s}, {60s, 60s}, {-5min, -5min}, {0s, 0s}, {-59s, 0s}, {2h, 2h}};
    for (const Case &c : cases) {
        FakeClock clock;
        ServerClock serverClock(clock);
        serverClock.observe(httpDate(clock.now().addMSecs(c.serverAhead.count())));
        EXPECT_EQ(serverClock.offset(), c.expectedOffset) << c.serverAhead.count();
        EXPECT_EQ(clock.now().msecsTo(serverClock.now()), c.expectedOffset.count());
    }
}

TEST(ServerClock, AnAnswerInAgreementCancelsAnEarlierCorrection)
{
    FakeClock clock;
    ServerClock serverClock(clock);
    serverClock.observe(httpDate(clock.now().addSecs(600)));
    EXPECT_EQ(serverClock.offset(), 10min);
    serverClock.observe(httpDate(clock.now()));
    EXPECT_EQ(serverClock.offset(), 0ms);
}

TEST(ServerClock, UnreadableOrMissingHeadersChangeNothing)
{
    FakeClock clock;
    ServerClock serverClock(clock);
    serverClock.observe(httpDate(clock.now().addSecs(600)));
    for (const std::optional<QString> &header :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("yesterday")),
          std::optional<QString>(QStringLiteral("Mon, 45 Foo 2026 10:00:00 GMT"))}) {
        serverClock.observe(header);
        EXPECT_EQ(serverClock.offset(), 10min);
    }
}

TEST(ServerClock, ReadsTheThreeHttpDateForms)
{
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    for (const char *text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994"}) {
        const auto parsed = ServerClock::parseHttpDate(QString::fromLatin1(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, expected) << text;
    }
}

TEST(ServerClock, WallClockJumpsCallForRecalibration)
{
    FakeClock clock;
    ServerClock serverClock(clock);
    EXPECT_FALSE(serverClock.needsRecalibration());
    serverClock.observe(httpDate(clock.now()));
    clock.advance(10min);
    EXPECT_FALSE(serverClock.needsRecalibration());
    clock.jumpWallClock(30s);
    EXPECT_FALSE(serverClock.needsRecalibration());
    clock.jumpWallClock(90s);
    EXPECT_TRUE(serverClock.needsRecalibration());
    serverClock.observe(httpDate(clock.now()));
    EXPECT_FALSE(serverClock.needsRecalibration());
}

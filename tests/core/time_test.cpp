#include "core/async/generation.h"
#include "core/time/clock.h"
#include "core/time/date_time.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>
#include <random>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using velmo::testing::FakeClock;

TEST(FakeClock, RunsTimersInDueOrderAtTheirOwnTime)
{
    FakeClock clock;
    const QDateTime start = clock.now();
    QStringList log;
    auto late = clock.schedule(
        300ms, [&] { log << QStringLiteral("late@%1").arg(start.msecsTo(clock.now())); });
    auto early = clock.schedule(
        100ms, [&] { log << QStringLiteral("early@%1").arg(start.msecsTo(clock.now())); });
    auto cancelled = clock.schedule(200ms, [&] { log << QStringLiteral("cancelled"); });
    cancelled->cancel();
    int ticks = 0;
    auto periodic = clock.schedulePeriodic(150ms, [&] { ++ticks; });

    clock.advance(1s);
    EXPECT_EQ(log, (QStringList{QStringLiteral("early@100"), QStringLiteral("late@300")}));
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(start.msecsTo(clock.now()), 1000);
    periodic.reset();
    clock.advance(1s);
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(FakeClock, WallJumpLeavesMonotonicTimeAlone)
{
    FakeClock clock;
    const auto monotonic = clock.monotonic();
    const QDateTime wall = clock.now();
    clock.jumpWallClock(2min);
    EXPECT_EQ(clock.monotonic(), monotonic);
    EXPECT_EQ(wall.msecsTo(clock.now()), 120000);
}

namespace {
QCoro::Task<void> waitTwice(velmo::Clock &clock, QStringList &log)
{
    co_await velmo::sleepFor(clock, 2s);
    log << QStringLiteral("first");
    co_await velmo::sleepFor(clock, 10s);
    log << QStringLiteral("second");
}
} // namespace

TEST(FakeClock, CoroutineWaitsRunInVirtualTime)
{
    FakeClock clock;
    QStringList log;
    auto task = waitTwice(clock, log);
    EXPECT_TRUE(log.isEmpty());
    clock.advance(2s);
    EXPECT_EQ(log, QStringList{QStringLiteral("first")});
    clock.advance(9s);
    EXPECT_EQ(log.size(), 1);
    clock.advance(1s);
    EXPECT_EQ(log.size(), 2);
    EXPECT_TRUE(task.isReady());
}

TEST(Generation, NewerGenerationOrGoneOwnerSupersedesTokens)
{
    velmo::GenerationToken survivor;
    {
        velmo::Generation generation;
        const auto first = generation.next();
        EXPECT_TRUE(first.isCurrent());
        const auto second = generation.next();
        EXPECT_FALSE(first.isCurrent());
        EXPECT_TRUE(second.isCurrent());
        EXPECT_TRUE(generation.current().isCurrent());
        generation.invalidate();
        EXPECT_FALSE(second.isCurrent());
        survivor = generation.next();
        EXPECT_TRUE(survivor.isCurrent());
    }
    EXPECT_FALSE(survivor.isCurrent());
}

TEST(DateTime, ReadsIsoTextAndWritesMillisecondsAndMicroseconds)
{
    using velmo::DateTime;
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"2026-01-05T09:00:00Z", "2026-01-05T09:00:00.000Z"},
        {"2026-01-05T09:00:00.123456Z", "2026-01-05T09:00:00.123456Z"},
        {"2026-01-05T09:00:00.1234567Z", "2026-01-05T09:00:00.123456Z"},
        {"2026-01-05T09:00:00.120Z", "2026-01-05T09:00:00.120Z"},
        {"2026-01-05T11:30:00+02:30", "2026-01-05T09:00:00.000Z"},
        {"2026-01-05 09:00:00.5z", "2026-01-05T09:00:00.500Z"},
        {"20260105T090000Z", "2026-01-05T09:00:00.000Z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTime::parse(QString::fromLatin1(c.in)).toIso8601String(),
                  QString::fromLatin1(c.out))
            << c.in;

    const DateTime local = DateTime::parse(QStringLiteral("2026-01-05T09:00:00"));
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local.toIso8601String(), QStringLiteral("2026-01-05T09:00:00.000"));
    EXPECT_NE(local, local.toUtc()); // same instant, one local and one UTC
    EXPECT_EQ(local.toUtc(), local.toUtc());
    EXPECT_EQ(DateTime::parse(QStringLiteral("2026-01-05T10:00:00+01:00")),
              DateTime::parse(QStringLiteral("2026-01-05T09:00:00Z")));

    for (const char *bad : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-01-05T09:00:00+5"})
        EXPECT_THROW(DateTime::parse(QString::fromLatin1(bad)), velmo::json::FormatError) << bad;
    const velmo::json::Value number(5);
    EXPECT_THROW(velmo::json::FromJson<DateTime>::read(number, "t"), velmo::json::TypeError);
}

// The ISO 8601 grammar the reader follows, written as one pattern: every text the pattern takes
// reads as the same date in its plain dashed form, and every text it refuses is refused.
TEST(DateTime, ReadsExactlyWhatTheIsoPatternDescribes)
{
    using velmo::DateTime;
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?\\z"));
    const auto expected = [](const QString &text) -> std::optional<DateTime> {
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const auto orZero = [&](int group) {
            return m.captured(group).isEmpty() ? QStringLiteral("00") : m.captured(group);
        };
        QString plain = m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3) + u'T' +
                        orZero(4) + u':' + orZero(5) + u':' + orZero(6);
        if (!m.captured(7).isEmpty())
            plain += u'.' + m.captured(7);
        if (!m.captured(9).isEmpty())
            plain += m.captured(9) + m.captured(10) + u':' + orZero(11);
        else if (!m.captured(8).isEmpty())
            plain += u'Z';
        return DateTime::tryParse(plain);
    };

    const QStringList seeds = {
        QStringLiteral("2026-01-05T09:00:00.123Z"),
        QStringLiteral("20260105T0900"),
        QStringLiteral("+202601-02-03 04:05:06,7 +05:30"),
        QStringLiteral("2026-01-05T09 z"),
        QStringLiteral("-12345-06-07T08:09:10-0130"),
        QStringLiteral("2026-01-05"),
        QStringLiteral("202601-05"),
        QStringLiteral("2026-01-05T1230+05"),
    };
    const QString alphabet = QStringLiteral("0123456789-+:T zZ.,x");
    std::mt19937 random(20261217);
    const auto pick = [&](qsizetype size) {
        return std::uniform_int_distribution<qsizetype>(0, size - 1)(random);
    };
    int read = 0;
    for (int i = 0; i < 20000; ++i) {
        QString text = seeds[pick(seeds.size())];
        // A few edits: a character replaced, removed or added.
        for (int edits = int(pick(4)); edits > 0; --edits) {
            const QChar c = alphabet[pick(alphabet.size())];
            switch (pick(3)) {
            case 0:
                if (!text.isEmpty())
                    text[pick(text.size())] = c;
                break;
            case 1:
                if (!text.isEmpty())
                    text.remove(pick(text.size()), 1);
                break;
            default:
                text.insert(pick(text.size() + 1), c);
            }
        }
        const std::optional<DateTime> want = expected(text);
        const std::optional<DateTime> got = DateTime::tryParse(text);
        ASSERT_EQ(got.has_value(), want.has_value()) << text.toStdString();
        if (want) {
            ++read;
            ASSERT_EQ(*got, *want) << text.toStdString();
        }
    }
    // Both sides of the grammar were tried.
    EXPECT_GT(read, 1000);
    EXPECT_LT(read, 19000);
}

TEST(DateTime, YearsFarFromNowReadOnlyWhileTheyFitTheMicrosecondCount)
{
    using velmo::DateTime;
    // The last microsecond that fits, and long years that fit, read and write back.
    const struct
    {
        const char *in;
        const char *out;
    } fitting[] = {
        {"294247-01-10T04:00:54.775807Z", "294247-01-10T04:00:54.775807Z"},
        {"+100000-02-29T12:00:00Z", "100000-02-29T12:00:00.000Z"},
        {"12345-06-07T08:09:10.5Z", "12345-06-07T08:09:10.500Z"},
    };
    for (const auto &c : fitting) {
        const DateTime time = DateTime::parse(QString::fromLatin1(c.in));
        EXPECT_EQ(time.toIso8601String(), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(DateTime::parse(time.toIso8601String()), time) << c.in;
    }
    EXPECT_EQ(
        DateTime::parse(QStringLiteral("294247-01-10T04:00:54.775807Z")).microsecondsSinceEpoch(),
        std::numeric_limits<qint64>::max());
    // One microsecond, an offset or a year further, and the count would overflow.
    for (const char *bad : {"294247-01-10T04:00:54.775808Z", "294247-01-10T03:31:54.775807-00:30",
                            "294248-01-01T00:00:00Z", "999999-12-31T23:59:59Z",
                            "-999999-01-01T00:00:00Z", "999999-01-01T00:00:00", "-300000-01-01"})
        EXPECT_THROW(DateTime::parse(QString::fromLatin1(bad)), velmo::json::FormatError) << bad;
    EXPECT_THROW(
        velmo::json::FromJson<DateTime>::read(velmo::json::Value("999999-01-01T00:00:00Z"), "t"),
        velmo::json::FormatError);
}

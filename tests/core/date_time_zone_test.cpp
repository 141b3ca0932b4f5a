// Local date-times on the days when the clocks change, in a zone of its own: this binary runs in
// Europe/Berlin (summer time from 2026-03-29 02:00 to 2026-10-25 03:00, one hour ahead), whatever
// the zone of the machine that runs it.

#include "core/time/date_time.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>

namespace {

// Set before main, so every reading of the local zone in this process sees it.
const bool kBerlinZone = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

using velmo::DateTime;

class BerlinDateTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kBerlinZone);
        const auto offsetAt = [](const char *utc) {
            return QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate)
                .toLocalTime()
                .offsetFromUtc();
        };
        ASSERT_EQ(offsetAt("2026-01-15T12:00:00Z"), 3600)
            << "the zone data for Europe/Berlin is missing (package tzdata)";
        ASSERT_EQ(offsetAt("2026-07-15T12:00:00Z"), 7200)
            << "the zone data for Europe/Berlin is missing (package tzdata)";
    }
};

TEST_F(BerlinDateTime, LocalReadingsOnChangeDaysFollowTheRulesOfThatTime)
{
    const struct
    {
        const char *local;
        const char *utc;
        const char *writtenBack;
    } cases[] = {
        {"2026-03-29T12:00:00", "2026-03-29T10:00:00.000Z", "2026-03-29T12:00:00.000"},
        {"2026-03-29T00:00:00", "2026-03-28T23:00:00.000Z", "2026-03-29T00:00:00.000"},
        {"2026-03-29T01:59:59.999999", "2026-03-29T00:59:59.999999Z", "2026-03-29T01:59:59.999999"},
        {"2026-03-29T03:00:00", "2026-03-29T01:00:00.000Z", "2026-03-29T03:00:00.000"},
        {"2026-03-29T23:59:59.5", "2026-03-29T21:59:59.500Z", "2026-03-29T23:59:59.500"},
        {"2026-03-29T24:00:00", "2026-03-29T22:00:00.000Z", "2026-03-30T00:00:00.000"},
        // Skipped when the clocks go forward: the reading is taken before the change.
        {"2026-03-29T02:30:00", "2026-03-29T01:30:00.000Z", "2026-03-29T03:30:00.000"},
        {"2026-10-25T12:00:00", "2026-10-25T11:00:00.000Z", "2026-10-25T12:00:00.000"},
        {"2026-10-25T00:00:00", "2026-10-24T22:00:00.000Z", "2026-10-25T00:00:00.000"},
        {"2026-10-25T01:59:00", "2026-10-24T23:59:00.000Z", "2026-10-25T01:59:00.000"},
        // Passed twice when the clocks go back: the first time.
        {"2026-10-25T02:30:00", "2026-10-25T00:30:00.000Z", "2026-10-25T02:30:00.000"},
        {"2026-10-25T03:00:00", "2026-10-25T02:00:00.000Z", "2026-10-25T03:00:00.000"},
        {"2026-10-25T23:00:00", "2026-10-25T22:00:00.000Z", "2026-10-25T23:00:00.000"},
        {"2026-01-15T08:00:00", "2026-01-15T07:00:00.000Z", "2026-01-15T08:00:00.000"},
        {"2026-07-15T08:00:00", "2026-07-15T06:00:00.000Z", "2026-07-15T08:00:00.000"},
    };
    for (const auto &c : cases) {
        const DateTime time = DateTime::parse(QString::fromLatin1(c.local));
        EXPECT_FALSE(time.isUtc()) << c.local;
        EXPECT_EQ(time.toUtc().toIso8601String(), QString::fromLatin1(c.utc)) << c.local;
        EXPECT_EQ(time.toIso8601String(), QString::fromLatin1(c.writtenBack)) << c.local;
        // Saved and read again any number of times, the time stays where it is.
        DateTime saved = time;
        for (int save = 0; save < 3; ++save)
            saved = DateTime::parse(saved.toIso8601String());
        EXPECT_EQ(saved, time) << c.local;
    }
}

// Every instant of the change days, written as local text, reads back as itself; only the second
// pass of the hour that repeats has no text of its own.
TEST_F(BerlinDateTime, EveryLocalInstantOfTheChangeDaysRoundTrips)
{
    for (const char *changeDay : {"2026-03-28T00:00:00Z", "2026-10-24T00:00:00Z"}) {
        const qint64 start =
            DateTime::parse(QString::fromLatin1(changeDay)).microsecondsSinceEpoch();
        const qint64 step =
            7LL * 60 * 1000000 + 123457; // 7 minutes and a bit, to land on odd readings
        const DateTime secondPassBegins = DateTime::parse(QStringLiteral("2026-10-25T01:00:00Z"));
        const DateTime secondPassEnds = DateTime::parse(QStringLiteral("2026-10-25T02:00:00Z"));
        int checked = 0;
        for (qint64 at = start; at < start + 3 * 86400LL * 1000000; at += step) {
            const DateTime local = DateTime::fromMicrosecondsSinceEpoch(at, false);
            if (!local.isBefore(secondPassBegins) && local.isBefore(secondPassEnds))
                continue;
            const DateTime back = DateTime::parse(local.toIso8601String());
            ASSERT_EQ(back, local) << local.toIso8601String().toStdString() << " from " << at;
            ++checked;
        }
        EXPECT_GT(checked, 500);
    }
}

} // namespace

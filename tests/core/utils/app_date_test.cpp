// Month headings and "how long ago" texts in the interface language, against a given "now".

#include "core/utils/app_date.h"

#include <gtest/gtest.h>

namespace velmo::app_date_test {
namespace {

DateTime local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return DateTime::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

TEST(AppDateTest, DateLocaleOfAnInterfaceLocaleName)
{
    EXPECT_EQ(AppDate::dateLocale(QStringLiteral("zh-Hant-TW")), QStringLiteral("zh_Hant_TW"));
    EXPECT_EQ(AppDate::dateLocale(QStringLiteral("pt_BR")), QStringLiteral("pt_BR"));
    EXPECT_EQ(AppDate::dateLocale(QString()), QStringLiteral("en"));
}

TEST(AppDateTest, MonthLabelIsMonthAndYearInTheLocale)
{
    const QDate day(2026, 1, 31);
    EXPECT_EQ(AppDate::monthLabel(day, QStringLiteral("en")), QStringLiteral("January 2026"));
    EXPECT_EQ(AppDate::monthLabel(day, QStringLiteral("de")), QStringLiteral("Januar 2026"));
    EXPECT_EQ(AppDate::monthLabel(day, QStringLiteral("zh_CN")), QStringLiteral("2026年1月"));
    EXPECT_EQ(AppDate::monthLabel(day, QStringLiteral("ja")), QStringLiteral("2026年1月"));
}

struct RelativeCase
{
    DateTime date;
    const char *english;
};

TEST(AppDateTest, RelativeDateWithinThreeCalendarMonthsElseTheDate)
{
    const DateTime now = local(2026, 5, 20, 12, 0);
    const RelativeCase cases[] = {
        {local(2026, 5, 20, 11, 59), "1 minute ago"},
        {local(2026, 5, 20, 11, 30), "30 minutes ago"},
        {local(2026, 5, 20, 12, 0), "now"},
        {local(2026, 5, 20, 12, 30), "now"}, // a time after now
        {local(2026, 5, 20, 9, 0), "3 hours ago"},
        {local(2026, 5, 19, 12, 0), "1 day ago"},
        // March is two calendar months back, whatever the day: still relative.
        {local(2026, 3, 1, 0, 0), "80 days ago"},
        // February is three months back by month numbers, though only 79 days passed.
        {local(2026, 2, 28, 12, 0), "February 28"},
        {local(2025, 12, 31, 12, 0), "December 2025"},
    };
    for (const RelativeCase &c : cases)
        EXPECT_EQ(AppDate::relativeDate(c.date, QStringLiteral("en"), now),
                  QString::fromUtf8(c.english))
            << c.english;
    EXPECT_EQ(AppDate::relativeDate(local(2026, 5, 20, 9, 0), QStringLiteral("de"), now),
              QStringLiteral("vor 3 Stunden"));
    EXPECT_EQ(AppDate::relativeDate(local(2026, 2, 28), QStringLiteral("zh"), now),
              QStringLiteral("2月28日"));
}

TEST(AppDateTest, ShortRelativeDateGoesUpToYears)
{
    const DateTime now = local(2026, 5, 20, 12, 0);
    const std::pair<DateTime, const char *> cases[] = {
        {local(2026, 5, 20, 11, 59, 30), "now"},   {local(2026, 5, 20, 11, 55), "5 min. ago"},
        {local(2026, 5, 20, 10, 0), "2 hr. ago"},  {local(2026, 5, 1, 12, 0), "19 days ago"},
        {local(2026, 4, 20, 12, 0), "1 mo. ago"},  {local(2026, 1, 21, 12, 0), "3 mo. ago"},
        {local(2025, 5, 21, 12, 0), "11 mo. ago"}, {local(2023, 5, 20, 12, 0), "3 yr. ago"},
    };
    for (const auto &[time, english] : cases)
        EXPECT_EQ(AppDate::shortRelativeDate(time, QStringLiteral("en"), now),
                  QString::fromUtf8(english))
            << english;
}

} // namespace
} // namespace velmo::app_date_test

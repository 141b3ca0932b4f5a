#pragma once

// Dates as the screens word them in the interface language: a month heading and how long ago
// something happened. The words and patterns come from ICU's locale data; "now" is given, so the
// texts follow the application's clock.

#include "core/time/date_time.h"

#include <QDate>
#include <QString>

namespace velmo {

class AppDate
{
public:
    // The ICU locale of an interface locale name: "-" read as "_" ("zh-Hant-TW" is
    // "zh_Hant_TW"); an empty name is English.
    static QString dateLocale(const QString &localeName);

    // The month's name and year (ICU skeleton "yMMMM"): "January 2026", "2026年1月".
    static QString monthLabel(const QDate &dayInMonth, const QString &localeName);

    // Both times are taken in local time. Less than three calendar months back (by year and month
    // numbers only): how long ago in the locale's words, "now" under a minute (and for a time
    // after `now`), then whole minutes under an hour, whole hours under a day, else whole days.
    // Further back: month and day ("MMMMd") in the current year, month and year ("yMMMM") before.
    static QString relativeDate(const DateTime &date, const QString &localeName,
                                const DateTime &now);

    // The short form of how long ago a past time was: "now" under a minute, then minutes, hours,
    // days under 30, months (calendar months) under 12, else years, in ICU's short style ("5 min.
    // ago").
    static QString shortRelativeDate(const DateTime &time, const QString &localeName,
                                     const DateTime &now);
};

} // namespace velmo

#include "core/utils/app_date.h"

#include <QDateTime>
#include <QTimeZone>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace velmo {
namespace {

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString &localeName)
{
    return icu::Locale(AppDate::dateLocale(localeName).toLatin1().constData());
}

// The local wall-clock reading of a time, as milliseconds of a UTC clock: formatting it in GMT
// writes the local date whatever ICU's own default zone is.
UDate wallClock(const QDateTime &local)
{
    return static_cast<UDate>(
        QDateTime(local.date(), local.time(), QTimeZone::utc()).toMSecsSinceEpoch());
}

QString formatSkeleton(const QDateTime &local, const QString &localeName, const char *skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(localeName);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return local.date().toString(Qt::ISODate);
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString(skeleton, -1, US_INV), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return local.date().toString(Qt::ISODate);
    format.adoptTimeZone(icu::TimeZone::getGMT()->clone());
    icu::UnicodeString text;
    format.format(wallClock(local), text);
    return fromIcu(text);
}

enum class Unit { now, minutes, hours, days, months, years };

QString formatAgo(Unit unit, qint64 count, const QString &localeName,
                  UDateRelativeDateTimeFormatterStyle style)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(localeName), nullptr, style,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status)) {
        if (unit == Unit::now) {
            formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
        } else {
            const UDateRelativeUnit relative = unit == Unit::minutes  ? UDAT_RELATIVE_MINUTES
                                               : unit == Unit::hours  ? UDAT_RELATIVE_HOURS
                                               : unit == Unit::days   ? UDAT_RELATIVE_DAYS
                                               : unit == Unit::months ? UDAT_RELATIVE_MONTHS
                                                                      : UDAT_RELATIVE_YEARS;
            formatter.format(static_cast<double>(count), UDAT_DIRECTION_LAST, relative, text,
                             status);
        }
    }
    if (U_FAILURE(status))
        return QString::number(count);
    return fromIcu(text);
}

int monthsBetween(const QDate &earlier, const QDate &later)
{
    return (later.year() - earlier.year()) * 12 + later.month() - earlier.month();
}

QDateTime localOf(const DateTime &time)
{
    return time.toQDateTime().toLocalTime();
}

qint64 minutesBetween(const DateTime &earlier, const DateTime &later)
{
    return (later.microsecondsSinceEpoch() - earlier.microsecondsSinceEpoch()) / 60'000'000;
}

// "now" under a minute (and for a later time), whole minutes under an hour, whole hours under a
// day; none from a day on.
std::optional<QString> formatAgoWithinADay(qint64 minutes, const QString &localeName,
                                           UDateRelativeDateTimeFormatterStyle style)
{
    if (minutes < 1)
        return formatAgo(Unit::now, 0, localeName, style);
    if (minutes < 60)
        return formatAgo(Unit::minutes, minutes, localeName, style);
    if (minutes < 24 * 60)
        return formatAgo(Unit::hours, minutes / 60, localeName, style);
    return std::nullopt;
}

} // namespace

QString AppDate::dateLocale(const QString &localeName)
{
    QString name = localeName.trimmed();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("en") : name;
}

QString AppDate::monthLabel(const QDate &dayInMonth, const QString &localeName)
{
    return formatSkeleton(QDateTime(dayInMonth, QTime(12, 0)), localeName, "yMMMM");
}

QString AppDate::relativeDate(const DateTime &date, const QString &localeName, const DateTime &now)
{
    const QDateTime local = localOf(date);
    const QDateTime localNow = localOf(now);
    if (monthsBetween(local.date(), localNow.date()) >= 3) {
        const bool sameYear = local.date().year() == localNow.date().year();
        return formatSkeleton(local, localeName, sameYear ? "MMMMd" : "yMMMM");
    }
    const qint64 minutes = minutesBetween(date, now);
    if (std::optional<QString> recent = formatAgoWithinADay(minutes, localeName, UDAT_STYLE_LONG))
        return *recent;
    return formatAgo(Unit::days, minutes / (24 * 60), localeName, UDAT_STYLE_LONG);
}

QString AppDate::shortRelativeDate(const DateTime &time, const QString &localeName,
                                   const DateTime &now)
{
    const auto style = UDAT_STYLE_SHORT;
    const qint64 minutes = minutesBetween(time, now);
    if (std::optional<QString> recent = formatAgoWithinADay(minutes, localeName, style))
        return *recent;
    const qint64 days = minutes / (24 * 60);
    if (days < 30)
        return formatAgo(Unit::days, days, localeName, style);
    const QDate from = localOf(time).date();
    const QDate to = localOf(now).date();
    int months = monthsBetween(from, to);
    if (to.day() < from.day())
        --months;
    if (months < 12)
        return formatAgo(Unit::months, std::max(months, 1), localeName, style);
    return formatAgo(Unit::years, months / 12, localeName, style);
}

} // namespace velmo

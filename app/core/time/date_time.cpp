#include "core/time/date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace velmo {

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc)
{
    DateTime time;
    time.m_microseconds = microseconds;
    time.m_isUtc = isUtc;
    return time;
}

DateTime DateTime::fromQDateTime(const QDateTime &time)
{
    return fromMillisecondsSinceEpoch(time.toMSecsSinceEpoch(), time.timeSpec() == Qt::UTC);
}

qint64 DateTime::millisecondsSinceEpoch() const
{
    // Floor, so that times before the epoch keep their millisecond.
    return m_microseconds >= 0 ? m_microseconds / 1000 : -((-m_microseconds + 999) / 1000);
}

QDateTime DateTime::toQDateTime() const
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
    return m_isUtc ? utc : utc.toLocalTime();
}

std::optional<DateTime> DateTime::tryParse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    const int minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    // Fractions beyond microseconds are cut.
    const QString fraction = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    const qint64 fractionMicros = match.captured(7).isEmpty() ? 0 : fraction.toLongLong();

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    const bool isUtc = !match.captured(8).isEmpty();
    // Whole seconds of the given wall-clock reading, then the zone.
    const qint64 dayMicros = (qint64(hour) * 3600 + minute * 60 + second) * 1000000 + fractionMicros;
    const qint64 epochDay = QDate(1970, 1, 1).daysTo(date);
    qint64 micros = epochDay * 86400LL * 1000000LL + dayMicros;
    if (isUtc) {
        if (!match.captured(9).isEmpty()) {
            const int sign = match.captured(9) == QStringLiteral("-") ? -1 : 1;
            const int offsetMinutes = match.captured(10).toInt() * 60 + match.captured(11).toInt();
            micros -= sign * qint64(offsetMinutes) * 60 * 1000000;
        }
        return fromMicrosecondsSinceEpoch(micros, true);
    }
    // A local reading: the system's zone decides the instant.
    const QDateTime local(date, QTime(0, 0), Qt::LocalTime);
    const qint64 localMidnightMs = local.toMSecsSinceEpoch();
    return fromMicrosecondsSinceEpoch(localMidnightMs * 1000 + dayMicros, false);
}

DateTime DateTime::parse(const QString &text)
{
    if (auto parsed = tryParse(text))
        return *parsed;
    throw json::FormatError("Invalid date format " + text.toStdString());
}

QString DateTime::toIso8601String() const
{
    const qint64 millis = millisecondsSinceEpoch();
    const qint64 micros = m_microseconds - millis * 1000;
    QDateTime time = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
    if (!m_isUtc)
        time = time.toLocalTime();
    QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    if (m_isUtc)
        text += QLatin1Char('Z');
    return text;
}

namespace json {

DateTime FromJson<DateTime>::read(const Value &value, std::string_view what)
{
    if (!value.is_string())
        throwTypeError(what, "string", value);
    return DateTime::parse(toQString(value.get_string()));
}

} // namespace json

} // namespace velmo

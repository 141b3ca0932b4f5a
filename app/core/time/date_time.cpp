#include "core/time/date_time.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <algorithm>

namespace velmo {

namespace {

constexpr qint64 kMicrosecondsPerSecond = 1000000;
constexpr qint64 kMicrosecondsPerDay = 86400 * kMicrosecondsPerSecond;
constexpr qint64 kMillisecondsPerDay = 86400 * 1000;

// Floor, so that times before the epoch keep their millisecond.
qint64 floorMilliseconds(qint64 microseconds)
{
    return microseconds >= 0 ? microseconds / 1000 : -((-(microseconds + 1)) / 1000) - 1;
}

// The local zone's offset from UTC at an instant, in seconds.
int localOffsetAt(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).offsetFromUtc();
}

std::optional<qint64> minusOffset(qint64 microseconds, qint64 offsetSeconds)
{
    qint64 offset = 0;
    qint64 instant = 0;
    if (qMulOverflow(offsetSeconds, kMicrosecondsPerSecond, &offset) ||
        qSubOverflow(microseconds, offset, &instant))
        return std::nullopt;
    return instant;
}

// The instant at which the local clock reads `wall` (microseconds of the reading as if it were
// UTC), by the zone's rules for that date and time. A reading that the clocks pass twice, when
// they are turned back, is the earlier instant; one that they skip, when they are turned forward,
// is taken with the offset before the change, so it lands as far past the change as it is into
// the skipped hour.
std::optional<qint64> localReadingToInstant(qint64 wall)
{
    const qint64 wallMilliseconds = floorMilliseconds(wall);
    const int before = localOffsetAt(wallMilliseconds - kMillisecondsPerDay);
    const int after = localOffsetAt(wallMilliseconds + kMillisecondsPerDay);
    const std::optional<qint64> early = minusOffset(wall, before);
    if (before == after)
        return early;
    const std::optional<qint64> late = minusOffset(wall, after);
    const bool earlyHolds = early && localOffsetAt(floorMilliseconds(*early)) == before;
    const bool lateHolds = late && localOffsetAt(floorMilliseconds(*late)) == after;
    if (earlyHolds && lateHolds)
        return std::min(*early, *late);
    if (lateHolds)
        return late;
    return early;
}

} // namespace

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
    return floorMilliseconds(m_microseconds);
}

QDateTime DateTime::toQDateTime() const
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
    return m_isUtc ? utc : utc.toLocalTime();
}

std::optional<DateTime> DateTime::tryParse(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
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
    // The wall-clock reading as microseconds, as if it were UTC; a year far enough from 1970 does
    // not fit and is no date.
    const qint64 dayMicros =
        (qint64(hour) * 3600 + minute * 60 + second) * kMicrosecondsPerSecond + fractionMicros;
    const qint64 epochDay = QDate(1970, 1, 1).daysTo(date);
    qint64 wall = 0;
    if (qMulOverflow(epochDay, kMicrosecondsPerDay, &wall) || qAddOverflow(wall, dayMicros, &wall))
        return std::nullopt;
    std::optional<qint64> micros;
    if (isUtc) {
        qint64 offsetSeconds = 0;
        if (!match.captured(9).isEmpty()) {
            const int sign = match.captured(9) == QStringLiteral("-") ? -1 : 1;
            offsetSeconds =
                sign * (match.captured(10).toInt() * 3600 + match.captured(11).toInt() * 60);
        }
        micros = minusOffset(wall, offsetSeconds);
    } else {
        micros = localReadingToInstant(wall);
    }
    if (!micros)
        return std::nullopt;
    return fromMicrosecondsSinceEpoch(*micros, isUtc);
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

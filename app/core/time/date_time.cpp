#include "core/time/date_time.h"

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

// The fields of an ISO 8601 text: a year of 4 to 6 digits with an optional sign, month and day
// with or without dashes, then optionally a time after "T" or a space (hours, then optionally
// minutes, seconds and a fraction, colons optional) with an optional zone: "Z" or an offset
// "+hh", "+hhmm" or "+hh:mm", optionally after a space. The whole text must be read. Only the
// year's width is ambiguous in the compact form ("20260105"), so the widest year that lets the
// rest read wins.
struct IsoFields
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 fractionMicros = 0;
    bool isUtc = false;
    qint64 offsetSeconds = 0;
};

class IsoReader
{
public:
    explicit IsoReader(QStringView text, qsizetype at = 0)
        : m_text(text)
        , m_at(at)
    {}

    bool atEnd() const { return m_at == m_text.size(); }
    qsizetype position() const { return m_at; }

    bool isDigitAt(qsizetype at) const
    {
        return at < m_text.size() && m_text[at] >= u'0' && m_text[at] <= u'9';
    }

    bool skip(char16_t c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    std::optional<int> twoDigits()
    {
        if (!isDigitAt(m_at) || !isDigitAt(m_at + 1))
            return std::nullopt;
        const int value =
            (m_text[m_at].unicode() - u'0') * 10 + (m_text[m_at + 1].unicode() - u'0');
        m_at += 2;
        return value;
    }

    // An optional separator then two digits; a separator not followed by two digits reads nothing.
    std::optional<int> twoDigitsAfterOptional(char16_t separator)
    {
        const qsizetype start = m_at;
        skip(separator);
        if (const std::optional<int> value = twoDigits())
            return value;
        m_at = start;
        return std::nullopt;
    }

    // One or more digits: the first six as microseconds, the rest cut.
    qint64 fraction()
    {
        qint64 micros = 0;
        int digits = 0;
        for (; isDigitAt(m_at); ++m_at, ++digits) {
            if (digits < 6)
                micros = micros * 10 + (m_text[m_at].unicode() - u'0');
        }
        for (; digits < 6; ++digits)
            micros *= 10;
        return micros;
    }

private:
    QStringView m_text;
    qsizetype m_at;
};

// Reads everything after the year; false when the rest is not a date.
bool readAfterYear(IsoReader &reader, IsoFields &fields)
{
    const std::optional<int> month = reader.twoDigitsAfterOptional(u'-');
    if (!month)
        return false;
    const std::optional<int> day = reader.twoDigitsAfterOptional(u'-');
    if (!day)
        return false;
    fields.month = *month;
    fields.day = *day;
    if (reader.atEnd())
        return true;
    if (!reader.skip(u'T') && !reader.skip(u' '))
        return false;
    const std::optional<int> hour = reader.twoDigits();
    if (!hour)
        return false;
    fields.hour = *hour;
    if (const std::optional<int> minute = reader.twoDigitsAfterOptional(u':')) {
        fields.minute = *minute;
        if (const std::optional<int> second = reader.twoDigitsAfterOptional(u':')) {
            fields.second = *second;
            const qsizetype beforeFraction = reader.position();
            if ((reader.skip(u'.') || reader.skip(u',')) && reader.isDigitAt(reader.position()))
                fields.fractionMicros = reader.fraction();
            else if (reader.position() != beforeFraction)
                return false;
        }
    }
    if (reader.atEnd())
        return true;
    reader.skip(u' ');
    if (reader.skip(u'Z') || reader.skip(u'z')) {
        fields.isUtc = true;
        return reader.atEnd();
    }
    int sign = 0;
    if (reader.skip(u'+'))
        sign = 1;
    else if (reader.skip(u'-'))
        sign = -1;
    else
        return false;
    const std::optional<int> offsetHours = reader.twoDigits();
    if (!offsetHours)
        return false;
    const int offsetMinutes = reader.twoDigitsAfterOptional(u':').value_or(0);
    fields.isUtc = true;
    fields.offsetSeconds = sign * (*offsetHours * 3600 + offsetMinutes * 60);
    return reader.atEnd();
}

std::optional<IsoFields> readIsoFields(QStringView text)
{
    qsizetype start = 0;
    int sign = 1;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        sign = text[0] == u'-' ? -1 : 1;
        start = 1;
    }
    qsizetype digits = 0;
    while (start + digits < text.size() && text[start + digits] >= u'0' &&
           text[start + digits] <= u'9')
        ++digits;
    for (qsizetype width = std::min<qsizetype>(digits, 6); width >= 4; --width) {
        IsoFields fields;
        int year = 0;
        for (qsizetype i = 0; i < width; ++i)
            year = year * 10 + (text[start + i].unicode() - u'0');
        fields.year = sign * year;
        IsoReader reader(text, start + width);
        if (readAfterYear(reader, fields))
            return fields;
    }
    return std::nullopt;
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
    const std::optional<IsoFields> fields = readIsoFields(text);
    if (!fields)
        return std::nullopt;
    const int year = fields->year;
    const int month = fields->month;
    const int day = fields->day;
    const int hour = fields->hour;
    const int minute = fields->minute;
    const int second = fields->second;
    const qint64 fractionMicros = fields->fractionMicros;

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    const bool isUtc = fields->isUtc;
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
        const qint64 offsetSeconds = fields->offsetSeconds;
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

#pragma once

// A point in time as the data-model records keep it: microseconds since the epoch and whether it
// is a UTC value or a local one. Read from ISO 8601 text (UTC when the text carries "Z" or an
// offset, local otherwise) and written as "2026-01-05T09:00:00.000Z": milliseconds always,
// microseconds only when not zero, "Z" only for UTC. A local reading is placed by the local
// zone's rules for that date and time, so a written local value reads back as itself; of a
// reading the clocks pass twice the earlier instant is taken, and one they skip is read with the
// offset before the change. Two values are equal when they denote the same instant and are both
// UTC or both local.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace velmo {

class DateTime
{
public:
    DateTime() = default;
    static DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc);
    static DateTime fromMillisecondsSinceEpoch(qint64 milliseconds, bool isUtc)
    {
        return fromMicrosecondsSinceEpoch(milliseconds * 1000, isUtc);
    }
    static DateTime fromQDateTime(const QDateTime &time);
    // Throws json::FormatError for text that is not ISO 8601 or a time whose microseconds since
    // the epoch do not fit in 64 bits (about 292,000 years either side of 1970).
    static DateTime parse(const QString &text);
    static std::optional<DateTime> tryParse(const QString &text);

    qint64 microsecondsSinceEpoch() const { return m_microseconds; }
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return m_isUtc; }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_microseconds, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_microseconds, false); }
    QDateTime toQDateTime() const;
    QString toIso8601String() const;

    bool operator==(const DateTime &other) const = default;
    friend size_t qHash(const DateTime &time, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, time.m_microseconds, time.m_isUtc);
    }
    bool isBefore(const DateTime &other) const { return m_microseconds < other.m_microseconds; }
    bool isAfter(const DateTime &other) const { return m_microseconds > other.m_microseconds; }

private:
    qint64 m_microseconds = 0;
    bool m_isUtc = true;
};

namespace json {

template<>
struct FromJson<DateTime>
{
    // A string in ISO 8601; anything else is a type error, bad text a format error.
    static DateTime read(const Value &value, std::string_view what);
};

inline Value toValue(const DateTime &time)
{
    return toValue(time.toIso8601String());
}

template<>
struct ToJson<DateTime>
{
    static Value write(const DateTime &time) { return toValue(time.toIso8601String()); }
};

} // namespace json

} // namespace velmo

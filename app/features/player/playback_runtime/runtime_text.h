#pragma once

// Builds the diagnostic texts of the playback runtime's records: a prefix, then each field as
// "name: value" separated by ", ", then ")". Absent values read "null". Used in log lines only.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace velmo::runtime_text {

// Durations read as hours:minutes:seconds with six decimals, e.g. "0:00:01.250000".
QString duration(std::chrono::microseconds value);

inline QString value(const QString &text)
{
    return text;
}
inline QString value(int number)
{
    return QString::number(number);
}
inline QString value(qint64 number)
{
    return QString::number(number);
}
inline QString value(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString value(std::chrono::microseconds time)
{
    return duration(time);
}

template <typename T> QString value(const std::optional<T> &optional)
{
    return optional ? value(*optional) : QStringLiteral("null");
}

// Sets read in sorted order so that equal sets give equal texts.
QString value(const QSet<QString> &set);

class RecordText
{
public:
    explicit RecordText(QLatin1String prefix)
        : m_text(prefix)
    {}

    template <typename T> RecordText &field(QLatin1String name, const T &fieldValue)
    {
        if (m_count++ > 0)
            m_text += QLatin1String(", ");
        m_text += name + QLatin1String(": ") + value(fieldValue);
        return *this;
    }

    QString finish() const { return m_text + QLatin1Char(')'); }

private:
    QString m_text;
    int m_count = 0;
};

} // namespace velmo::runtime_text

#include "core/utils/record_text.h"

namespace velmo {

void appendDebug(QString &out, const QString &text)
{
    out += text;
}

void appendDebug(QString &out, qint64 number)
{
    out += QString::number(number);
}

void appendDebug(QString &out, int number)
{
    out += QString::number(number);
}

void appendDebug(QString &out, double number)
{
    out += QString::fromUtf8(json::toText(json::Value(number)));
}

void appendDebug(QString &out, bool flag)
{
    out += flag ? QLatin1String("true") : QLatin1String("false");
}

void appendDebug(QString &out, const DateTime &time)
{
    out += time.toIso8601String();
}

void appendDebug(QString &out, const StringMap &map)
{
    out += QLatin1Char('{');
    bool first = true;
    for (const auto &[key, value] : map) {
        if (!first)
            out += QLatin1String(", ");
        first = false;
        out += key + QLatin1String(": ") + value;
    }
    out += QLatin1Char('}');
}

void appendDebug(QString &out, const json::Value &value)
{
    out += QString::fromUtf8(json::toText(value));
}

void appendDebug(QString &out, const json::SharedObject &object)
{
    out += QString::fromUtf8(json::toText(json::Value(object.object())));
}

void appendDebug(QString &out, std::chrono::microseconds duration)
{
    const qint64 total = duration.count();
    const qint64 magnitude = total < 0 ? -total : total;
    const qint64 micros = magnitude % 1'000'000;
    const qint64 seconds = (magnitude / 1'000'000) % 60;
    const qint64 minutes = (magnitude / 60'000'000) % 60;
    const qint64 hours = magnitude / 3'600'000'000LL;
    if (total < 0)
        out += QLatin1Char('-');
    out += QStringLiteral("%1:%2:%3.%4")
               .arg(hours)
               .arg(minutes, 2, 10, QLatin1Char('0'))
               .arg(seconds, 2, 10, QLatin1Char('0'))
               .arg(micros, 6, 10, QLatin1Char('0'));
}

RecordText::RecordText(const char *typeName)
    : m_text(QString::fromUtf8(typeName) + QLatin1Char('('))
{}

void RecordText::beginField(const char *name)
{
    if (!m_first)
        m_text += QLatin1String(", ");
    m_first = false;
    m_text += QString::fromUtf8(name) + QLatin1String(": ");
}

QString RecordText::take()
{
    m_text += QLatin1Char(')');
    return std::move(m_text);
}

} // namespace velmo

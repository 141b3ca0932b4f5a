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

RecordText::RecordText(const char *typeName)
    : m_text(QString::fromUtf8(typeName) + QLatin1Char('('))
{
}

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

#pragma once

// The text form of a data-model record, for diagnostics only:
// "Word(text: Hello, beginTime: 1200.0, ..., chunkType: null)".
//
//     QString Word::toString() const
//     {
//         return RecordText("Word").field("text", text).field("beginTime", beginTime).take();
//     }
//
// Enumerations print as type and value name through their codec ("TranscriptStatus.idle"),
// nested records through their own toString() (a member, or a free function declared beside the
// type), lists as "[a, b]", sets as "{a, b}" in ascending order, durations as
// "hours:mm:ss.micros" ("0:00:01.250000"), absent values as "null".

#include "core/json/json_reader.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"
#include "core/utils/string_map.h"

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <chrono>
#include <concepts>
#include <optional>
#include <type_traits>

namespace velmo {

template<typename T>
concept HasToString = requires(const T &record) {
    { record.toString() } -> std::convertible_to<QString>;
};

// A value whose text comes from a free toString(value) found next to its type.
template<typename T>
concept HasFreeToString = std::is_class_v<T> && !HasToString<T> && requires(const T &value) {
    { toString(value) } -> std::convertible_to<QString>;
};

void appendDebug(QString &out, const QString &text);
void appendDebug(QString &out, qint64 number);
void appendDebug(QString &out, int number);
void appendDebug(QString &out, double number);
void appendDebug(QString &out, bool flag);
void appendDebug(QString &out, const DateTime &time);
void appendDebug(QString &out, const StringMap &map);
void appendDebug(QString &out, const json::Value &value);
void appendDebug(QString &out, const json::SharedObject &object);
// Also takes coarser durations (milliseconds, seconds); a negative one starts with "-".
void appendDebug(QString &out, std::chrono::microseconds duration);

template<HasToString T>
void appendDebug(QString &out, const T &record);
template<HasFreeToString T>
void appendDebug(QString &out, const T &value);
template<typename T>
void appendDebug(QString &out, const std::optional<T> &value);
template<typename T>
void appendDebug(QString &out, const QList<T> &list);
template<typename T>
void appendDebug(QString &out, const QSet<T> &set);

template<HasToString T>
void appendDebug(QString &out, const T &record)
{
    out += record.toString();
}

template<HasFreeToString T>
void appendDebug(QString &out, const T &value)
{
    out += toString(value);
}

template<typename T>
void appendDebug(QString &out, const std::optional<T> &value)
{
    if (value)
        appendDebug(out, *value);
    else
        out += QLatin1String("null");
}

template<typename T>
void appendDebug(QString &out, const QList<T> &list)
{
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += QLatin1String(", ");
        appendDebug(out, list.at(i));
    }
    out += QLatin1Char(']');
}

// Sorted, so that equal sets give equal texts.
template<typename T>
void appendDebug(QString &out, const QSet<T> &set)
{
    QList<T> items(set.cbegin(), set.cend());
    std::sort(items.begin(), items.end());
    out += QLatin1Char('{');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QLatin1String(", ");
        appendDebug(out, items.at(i));
    }
    out += QLatin1Char('}');
}

class RecordText
{
public:
    explicit RecordText(const char *typeName);

    template<typename T>
    RecordText &field(const char *name, const T &value)
    {
        beginField(name);
        appendDebug(m_text, value);
        return *this;
    }

    template<typename E>
    RecordText &field(const char *name, E value, const json::EnumCodec<E> &codec)
    {
        beginField(name);
        m_text += codec.debugName(value);
        return *this;
    }

    template<typename E>
    RecordText &field(const char *name, const std::optional<E> &value,
                      const json::EnumCodec<E> &codec)
    {
        beginField(name);
        m_text += value ? codec.debugName(*value) : QStringLiteral("null");
        return *this;
    }

    QString take();

private:
    void beginField(const char *name);

    QString m_text;
    bool m_first = true;
};

} // namespace velmo

#pragma once

// Text keys with values of one record or list type, in the order they were first inserted, as a
// JSON object holds them (an offline voice per language, section orders per language).
// Inserting a key that is present replaces its value in place. Two maps are equal when they
// hold equal values under the same keys, whatever their order.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

namespace velmo {

template<typename T>
class KeyedMap
{
public:
    using Entry = std::pair<QString, T>;

    KeyedMap() = default;
    KeyedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries)
            insert(entry.first, entry.second);
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    std::optional<T> value(const QString &key) const
    {
        const qsizetype index = indexOf(key);
        if (index < 0)
            return std::nullopt;
        return m_entries.at(index).second;
    }
    void insert(const QString &key, const T &value)
    {
        const qsizetype index = indexOf(key);
        if (index >= 0)
            m_entries[index].second = value;
        else
            m_entries.append({key, value});
    }

    const QList<Entry> &entries() const { return m_entries; }
    typename QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    typename QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const KeyedMap &other) const
    {
        if (m_entries.size() != other.m_entries.size())
            return false;
        for (const Entry &entry : m_entries) {
            const qsizetype index = other.indexOf(entry.first);
            if (index < 0 || !(other.m_entries.at(index).second == entry.second))
                return false;
        }
        return true;
    }
    // Follows equality: the entries in any order.
    friend size_t qHash(const KeyedMap &map, size_t seed = 0) noexcept
    {
        QHash<QString, T> byKey;
        for (const Entry &entry : map.m_entries)
            byKey.insert(entry.first, entry.second);
        return hashValue(byKey, seed);
    }

private:
    qsizetype indexOf(const QString &key) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).first == key)
                return i;
        }
        return -1;
    }

    QList<Entry> m_entries;
};

// "{en: [a, b], ja: [c]}".
template<typename T>
void appendDebug(QString &out, const KeyedMap<T> &map)
{
    out += QLatin1Char('{');
    bool first = true;
    for (const auto &[key, value] : map) {
        if (!first)
            out += QLatin1String(", ");
        first = false;
        out += key + QLatin1String(": ");
        appendDebug(out, value);
    }
    out += QLatin1Char('}');
}

namespace json {

template<typename T>
struct FromJson<KeyedMap<T>>
{
    // A JSON object whose every value reads as T; keys keep their order.
    static KeyedMap<T> read(const Value &value, std::string_view what)
    {
        if (!value.is_object())
            throwTypeError(what, "object", value);
        KeyedMap<T> map;
        for (const auto &member : value.get_object())
            map.insert(toQString(member.key()), FromJson<T>::read(member.value(), what));
        return map;
    }
};

template<typename T>
struct ToJson<KeyedMap<T>>
{
    static Value write(const KeyedMap<T> &map)
    {
        Object object;
        object.reserve(static_cast<size_t>(map.size()));
        for (const auto &[key, value] : map)
            object[fromQString(key)] = toValue(value);
        return Value(std::move(object));
    }
};

} // namespace json

} // namespace velmo

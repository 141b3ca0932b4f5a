#pragma once

// Text keys with text values in the order they were first inserted (HTTP headers, speaker
// names). Inserting a key that is present replaces its value in place. Two maps are equal when
// they hold the same entries, whatever their order.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace velmo {

class StringMap
{
public:
    using Entry = std::pair<QString, QString>;

    StringMap() = default;
    StringMap(std::initializer_list<Entry> entries);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    std::optional<QString> value(const QString &key) const;
    void insert(const QString &key, const QString &value);
    void reserve(qsizetype size) { m_entries.reserve(size); }

    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const StringMap &other) const;

private:
    qsizetype indexOf(const QString &key) const;

    QList<Entry> m_entries;
};

// Follows equality: the entries in any order.
size_t qHash(const StringMap &map, size_t seed = 0) noexcept;

// Whether a text can be an HTTP header's name or value without ending its line early or adding
// another: it holds no carriage return, line feed or NUL.
bool isHeaderSafe(QStringView text);

namespace json {

template<>
struct FromJson<StringMap>
{
    // A JSON object whose every value is a string; keys keep their order.
    static StringMap read(const Value &value, std::string_view what);
};

template<>
struct ToJson<StringMap>
{
    static Value write(const StringMap &map);
};

} // namespace json

} // namespace velmo

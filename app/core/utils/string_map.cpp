#include "core/utils/string_map.h"

#include <algorithm>

namespace velmo {

StringMap::StringMap(std::initializer_list<Entry> entries)
{
    m_entries.reserve(static_cast<qsizetype>(entries.size()));
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

qsizetype StringMap::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first == key)
            return i;
    }
    return -1;
}

std::optional<QString> StringMap::value(const QString &key) const
{
    const qsizetype index = indexOf(key);
    if (index < 0)
        return std::nullopt;
    return m_entries.at(index).second;
}

void StringMap::insert(const QString &key, const QString &value)
{
    const qsizetype index = indexOf(key);
    if (index >= 0)
        m_entries[index].second = value;
    else
        m_entries.append({key, value});
}

bool StringMap::operator==(const StringMap &other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (const Entry &entry : m_entries) {
        const qsizetype index = other.indexOf(entry.first);
        if (index < 0 || other.m_entries.at(index).second != entry.second)
            return false;
    }
    return true;
}

size_t qHash(const StringMap &map, size_t seed) noexcept
{
    size_t sum = 0;
    for (const StringMap::Entry &entry : map)
        sum += ::qHash(quint64(qHashMulti(::qHash(entry.first), entry.second)));
    return qHashMulti(seed, map.size(), sum);
}

bool isHeaderSafe(QStringView text)
{
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

namespace json {

StringMap FromJson<StringMap>::read(const Value &value, std::string_view what)
{
    if (!value.is_object())
        throwTypeError(what, "object", value);
    StringMap map;
    map.reserve(static_cast<qsizetype>(value.get_object().size()));
    for (const auto &member : value.get_object()) {
        if (!member.value().is_string())
            throwTypeError(what, "string value", member.value());
        map.insert(toQString(member.key()), toQString(member.value().get_string()));
    }
    return map;
}

Value ToJson<StringMap>::write(const StringMap &map)
{
    Object object;
    object.reserve(static_cast<size_t>(map.size()));
    for (const auto &[key, text] : map)
        object[fromQString(key)] = toValue(text);
    return Value(std::move(object));
}

} // namespace json

} // namespace velmo

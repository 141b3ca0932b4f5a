#pragma once

// Typed writing of JSON records, keys in the order they are set.
//
//     ObjectWriter out;
//     out.set("id", id).set("title", title)          // std::optional writes null when absent
//        .setIfPresent("note", note)                 // or leaves the key out
//        .set("status", status, kTranscriptStatusCodec)
//        .set("words", words);                       // QList<Word> via Word::toJson()
//     return out.take();

#include "core/json/json.h"
#include "core/json/json_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <string_view>

namespace velmo::json {

template<typename T>
concept JsonWritable = requires(const T &record) {
    { record.toJson() } -> std::convertible_to<Value>;
};

inline Value toValue(const QString &text)
{
    return Value(fromQString(text));
}
inline Value toValue(qint64 number)
{
    return Value(static_cast<std::int64_t>(number));
}
inline Value toValue(int number)
{
    return Value(static_cast<std::int64_t>(number));
}
inline Value toValue(double number)
{
    return Value(number);
}
inline Value toValue(bool flag)
{
    return Value(flag);
}
inline Value toValue(std::nullptr_t)
{
    return Value(nullptr);
}
inline Value toValue(const Value &value)
{
    return value;
}
inline Value toValue(const Object &object)
{
    return Value(object);
}
inline Value toValue(const Array &array)
{
    return Value(array);
}
inline Value toValue(const char *) = delete; // say QString or a literal Value

// Value types of other modules join the writer by specialising ToJson; unlike a plain toValue
// overload declared later, a specialisation is found where the templates below are instantiated.
//     template<> struct ToJson<DateTime> { static Value write(const DateTime &time); };
template<typename T>
struct ToJson;

template<typename T>
concept HasToJson = requires(const T &value) {
    { ToJson<T>::write(value) } -> std::convertible_to<Value>;
};

template<HasToJson T>
Value toValue(const T &value)
{
    return ToJson<T>::write(value);
}

// Declared together first, so that each can take the others' kinds as elements.
template<JsonWritable T>
Value toValue(const T &record);
template<typename T>
Value toValue(const std::optional<T> &value);
template<typename T>
Value toValue(const QList<T> &list);

template<JsonWritable T>
Value toValue(const T &record)
{
    return Value(record.toJson());
}

template<typename T>
Value toValue(const std::optional<T> &value)
{
    return value ? toValue(*value) : Value(nullptr);
}

template<typename T>
Value toValue(const QList<T> &list)
{
    Array array;
    array.reserve(static_cast<size_t>(list.size()));
    for (const T &element : list)
        array.push_back(toValue(element));
    return Value(std::move(array));
}

class ObjectWriter
{
public:
    template<typename T>
    ObjectWriter &set(std::string_view key, const T &value)
    {
        m_object[key] = toValue(value);
        return *this;
    }

    template<typename E>
    ObjectWriter &set(std::string_view key, E value, const EnumCodec<E> &codec)
    {
        m_object[key] = toValue(codec.encode(value));
        return *this;
    }

    template<typename E>
    ObjectWriter &set(std::string_view key, const std::optional<E> &value,
                      const EnumCodec<E> &codec)
    {
        m_object[key] = value ? toValue(codec.encode(*value)) : Value(nullptr);
        return *this;
    }

    // Leaves the key out when the value is absent.
    template<typename T>
    ObjectWriter &setIfPresent(std::string_view key, const std::optional<T> &value)
    {
        if (value)
            m_object[key] = toValue(*value);
        return *this;
    }

    Object take() { return std::move(m_object); }
    const Object &object() const { return m_object; }

private:
    Object m_object;
};

} // namespace velmo::json

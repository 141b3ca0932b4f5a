#pragma once

// Typed reading of JSON records.
//
//     ObjectReader in(value);                      // TypeError unless value is an object
//     record.id = in.required<qint64>("id");       // any number, fraction cut toward zero
//     record.title = in.optional<QString>("title");  // absent or null gives nullopt
//     record.words = in.required<QList<Word>>("words");  // Word::fromJson(const Value &)
//     record.status = in.required("status", kTranscriptStatusCodec);
//
// A key that is required and absent or null, or a value of the wrong kind, throws TypeError;
// an unknown enumeration name throws ArgumentError. Records are read whole or not at all.

#include "core/json/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::json {

// An enumeration with its wire names, in declaration order.
template<typename E>
class EnumCodec
{
public:
    EnumCodec(std::initializer_list<std::pair<E, const char *>> names)
    {
        for (const auto &[value, name] : names)
            m_names.emplace_back(value, QString::fromUtf8(name));
    }

    // With the enumeration's own name and its value names, for the records' text forms:
    //     EnumCodec<Status> codec("TranscriptStatus", {{Status::idle, "idle", "IDLE"}, ...});
    struct Names
    {
        E value;
        const char *valueName;
        const char *wireName;
    };
    EnumCodec(const char *typeName, std::initializer_list<Names> names)
        : m_typeName(QString::fromUtf8(typeName))
    {
        for (const Names &entry : names) {
            m_names.emplace_back(entry.value, QString::fromUtf8(entry.wireName));
            m_valueNames.emplace_back(entry.value, QString::fromUtf8(entry.valueName));
        }
    }

    // "TranscriptStatus.idle"; the wire name when the codec was made without value names.
    QString debugName(E value) const
    {
        for (const auto &[candidate, name] : m_valueNames) {
            if (candidate == value)
                return m_typeName + QLatin1Char('.') + name;
        }
        return encode(value);
    }

    // The value whose wire name a JSON string holds; nullopt for any other JSON value.
    std::optional<E> tryDecodeValue(const Value *value) const
    {
        if (!value || !value->is_string())
            return std::nullopt;
        return tryDecode(toQString(value->get_string()));
    }

    const QString &encode(E value) const
    {
        for (const auto &[candidate, name] : m_names) {
            if (candidate == value)
                return name;
        }
        throw ArgumentError("Unknown enumeration value");
    }

    std::optional<E> tryDecode(const QString &name) const
    {
        for (const auto &[value, candidate] : m_names) {
            if (candidate == name)
                return value;
        }
        return std::nullopt;
    }

    // Absent, null or unknown names fail with the texts the records' readers share.
    E decode(const Value *value) const
    {
        if (!value || value->is_null())
            throw ArgumentError("A value must be provided. Supported values: " + supportedValues());
        if (!value->is_string())
            throw ArgumentError("`" + toText(*value).toStdString() +
                                "` is not one of the supported values: " + supportedValues());
        const QString name = toQString(value->get_string());
        if (auto decoded = tryDecode(name))
            return *decoded;
        throw ArgumentError("`" + name.toStdString() +
                            "` is not one of the supported values: " + supportedValues());
    }

    std::string supportedValues() const
    {
        std::string text;
        for (const auto &[value, name] : m_names) {
            if (!text.empty())
                text += ", ";
            text += name.toStdString();
        }
        return text;
    }

    const std::vector<std::pair<E, QString>> &names() const { return m_names; }

private:
    std::vector<std::pair<E, QString>> m_names;
    QString m_typeName;
    std::vector<std::pair<E, QString>> m_valueNames;
};

template<typename T>
concept JsonReadable = requires(const Value &value) {
    { T::fromJson(value) } -> std::convertible_to<T>;
};

// Reads one JSON value as T. `what` names the value in error texts.
template<typename T>
struct FromJson;

[[noreturn]] void throwTypeError(std::string_view what, std::string_view expected,
                                 const Value &value);

template<>
struct FromJson<QString>
{
    static QString read(const Value &value, std::string_view what);
};
template<>
struct FromJson<qint64>
{
    // Any JSON number; a fraction is cut toward zero.
    static qint64 read(const Value &value, std::string_view what);
};
template<>
struct FromJson<int>
{
    static int read(const Value &value, std::string_view what);
};
template<>
struct FromJson<double>
{
    static double read(const Value &value, std::string_view what);
};
template<>
struct FromJson<bool>
{
    static bool read(const Value &value, std::string_view what);
};
template<>
struct FromJson<Value>
{
    static Value read(const Value &value, std::string_view) { return value; }
};
template<>
struct FromJson<Object>
{
    static Object read(const Value &value, std::string_view what);
};
template<JsonReadable T>
struct FromJson<T>
{
    static T read(const Value &value, std::string_view) { return T::fromJson(value); }
};
template<typename T>
struct FromJson<QList<T>>
{
    static QList<T> read(const Value &value, std::string_view what)
    {
        if (!value.is_array())
            throwTypeError(what, "list", value);
        QList<T> list;
        list.reserve(static_cast<qsizetype>(value.get_array().size()));
        for (const Value &element : value.get_array())
            list.append(FromJson<T>::read(element, what));
        return list;
    }
};

// True only for a JSON integer: "3" is one, "3.0" is not.
bool isInteger(const Value &value);

class ObjectReader
{
public:
    // Throws TypeError unless `value` is an object.
    explicit ObjectReader(const Value &value, std::string_view what = "record");
    // The reader points into the value: it must outlive the reader.
    ObjectReader(Value &&, std::string_view = {}) = delete;

    const Object &object() const { return *m_object; }
    // The member, or null when it is absent or null.
    const Value *find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // Present, even when null.
    bool contains(std::string_view key) const { return m_object->contains(key); }

    template<typename T>
    T required(std::string_view key) const
    {
        const Value *value = find(key);
        if (!value)
            throwMissing(key);
        return FromJson<T>::read(*value, key);
    }

    template<typename T>
    std::optional<T> optional(std::string_view key) const
    {
        const Value *value = find(key);
        if (!value)
            return std::nullopt;
        return FromJson<T>::read(*value, key);
    }

    template<typename T>
    T valueOr(std::string_view key, T fallback) const
    {
        const Value *value = find(key);
        if (!value)
            return fallback;
        return FromJson<T>::read(*value, key);
    }

    template<typename E>
    E required(std::string_view key, const EnumCodec<E> &codec) const
    {
        return codec.decode(find(key));
    }

    template<typename E>
    std::optional<E> optional(std::string_view key, const EnumCodec<E> &codec) const
    {
        const Value *value = find(key);
        if (!value)
            return std::nullopt;
        return codec.decode(value);
    }

    template<typename E>
    E valueOr(std::string_view key, const EnumCodec<E> &codec, E fallback) const
    {
        const Value *value = find(key);
        if (!value)
            return fallback;
        return codec.decode(value);
    }

private:
    [[noreturn]] void throwMissing(std::string_view key) const;

    const Object *m_object;
    std::string m_what;
};

} // namespace velmo::json

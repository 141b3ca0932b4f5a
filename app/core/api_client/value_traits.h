#pragma once

// What the result values need of their data type T: a name for the text form, a text of a
// value, deep equality, a hash consistent with it, and the value that stands for absent data.
// Records get their text from toString() or toJson() and their hash from qHash() or toJson().

#include "core/json/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>
#include <typeinfo>
#include <variant>

namespace velmo {

namespace value_traits_detail {
// The C++ name of a type without the project's namespace.
QString typeName(const std::type_info &type);
QString jsonText(const json::Value &value);
[[noreturn]] void throwAbsentData(const QString &typeName);
} // namespace value_traits_detail

template<typename T>
struct ValueTraits
{
    static QString typeName()
    {
        if constexpr (requires {
                          { T::typeName() } -> std::convertible_to<QString>;
                      })
            return T::typeName();
        else
            return value_traits_detail::typeName(typeid(T));
    }
    static QString text(const T &value)
    {
        if constexpr (requires {
                          { value.toString() } -> std::convertible_to<QString>;
                      })
            return value.toString();
        else if constexpr (requires { value.toJson(); })
            return value_traits_detail::jsonText(json::Value(value.toJson()));
        else
            return QStringLiteral("Instance of ") + typeName();
    }
    static bool equal(const T &a, const T &b) { return a == b; }
    static size_t hash(const T &value)
    {
        if constexpr (requires {
                          { qHash(value, size_t(0)) } -> std::convertible_to<size_t>;
                      })
            return qHash(value, size_t(0));
        else if constexpr (requires { value.toJson(); })
            return json::hashValue(json::Value(value.toJson()));
        else
            return 0;
    }
    // A success without data: only types that admit absence have such a value.
    static T absent() { value_traits_detail::throwAbsentData(typeName()); }
};

template<typename T>
struct PlainValueTraits
{
    static bool equal(const T &a, const T &b) { return a == b; }
    static size_t hash(const T &value) { return qHash(value, size_t(0)); }
    static T absent() { value_traits_detail::throwAbsentData(ValueTraits<T>::typeName()); }
};

template<>
struct ValueTraits<QString> : PlainValueTraits<QString>
{
    static QString typeName() { return QStringLiteral("QString"); }
    static QString text(const QString &value) { return value; }
};

template<>
struct ValueTraits<bool> : PlainValueTraits<bool>
{
    static QString typeName() { return QStringLiteral("bool"); }
    static QString text(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
};

template<>
struct ValueTraits<int> : PlainValueTraits<int>
{
    static QString typeName() { return QStringLiteral("int"); }
    static QString text(int value) { return QString::number(value); }
};

template<>
struct ValueTraits<qint64> : PlainValueTraits<qint64>
{
    static QString typeName() { return QStringLiteral("qint64"); }
    static QString text(qint64 value) { return QString::number(value); }
};

template<>
struct ValueTraits<double> : PlainValueTraits<double>
{
    static QString typeName() { return QStringLiteral("double"); }
    static QString text(double value) { return value_traits_detail::jsonText(json::Value(value)); }
};

template<>
struct ValueTraits<json::Value>
{
    static QString typeName() { return QStringLiteral("json::Value"); }
    static QString text(const json::Value &value) { return value_traits_detail::jsonText(value); }
    static bool equal(const json::Value &a, const json::Value &b) { return a == b; }
    static size_t hash(const json::Value &value) { return json::hashValue(value); }
    // Absent data is the JSON null.
    static json::Value absent() { return json::Value(nullptr); }
};

template<>
struct ValueTraits<json::Object>
{
    static QString typeName() { return QStringLiteral("json::Object"); }
    static QString text(const json::Object &value)
    {
        return value_traits_detail::jsonText(json::Value(value));
    }
    static bool equal(const json::Object &a, const json::Object &b) { return a == b; }
    static size_t hash(const json::Object &value) { return json::hashValue(json::Value(value)); }
    static json::Object absent() { value_traits_detail::throwAbsentData(typeName()); }
};

template<typename U>
struct ValueTraits<QList<U>>
{
    static QString typeName()
    {
        return QStringLiteral("QList<") + ValueTraits<U>::typeName() + QLatin1Char('>');
    }
    static QString text(const QList<U> &list)
    {
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += QStringLiteral(", ");
            out += ValueTraits<U>::text(list.at(i));
        }
        return out + QLatin1Char(']');
    }
    static bool equal(const QList<U> &a, const QList<U> &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!ValueTraits<U>::equal(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }
    static size_t hash(const QList<U> &list)
    {
        size_t seed = 0;
        for (const U &element : list)
            seed = qHashMulti(seed, ValueTraits<U>::hash(element));
        return seed;
    }
    static QList<U> absent() { value_traits_detail::throwAbsentData(typeName()); }
};

template<typename U>
struct ValueTraits<std::optional<U>>
{
    static QString typeName() { return ValueTraits<U>::typeName() + QLatin1Char('?'); }
    static QString text(const std::optional<U> &value)
    {
        return value ? ValueTraits<U>::text(*value) : QStringLiteral("null");
    }
    static bool equal(const std::optional<U> &a, const std::optional<U> &b)
    {
        if (a.has_value() != b.has_value())
            return false;
        return !a || ValueTraits<U>::equal(*a, *b);
    }
    static size_t hash(const std::optional<U> &value)
    {
        return value ? ValueTraits<U>::hash(*value) : 0;
    }
    static std::optional<U> absent() { return std::nullopt; }
};

} // namespace velmo

#pragma once

// Hashes that follow equality: values that compare equal hash equally, so records can key a
// QHash or fill a QSet. A record whose == compares every field (a defaulted ==) declares its
// hash beside it and defines it in its source file from all its fields, in order:
//
//     struct Word
//     {
//         QString text;
//         std::optional<double> beginTime;
//
//         bool operator==(const Word &) const = default;
//     };
//
//     size_t qHash(const Word &record, size_t seed = 0) noexcept;
//
//     VELMO_RECORD_HASH(Word)    // word.cpp
//
// Each field is hashed the way its own == compares it: lists in order, sets and hash maps in any
// order, absent and present optionals apart, JSON objects whatever their key order, 0.0 and
// -0.0 alike. A record with its own == writes its qHash by hand, from what that == compares, and
// so does a class with private fields or constructors, and a record with a
// std::optional<QStringList> field, whose fields the reflection behind hashFields cannot count:
// hashValues(seed, record.a, record.b, ...) over every field.

#include "core/json/json.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QSet>

#include <boost/pfr/core.hpp>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace velmo {

namespace record_hash_detail {

// Qt's hashes of its own and the built-in types, beside the records' own found by their type.
using ::qHash;

template<typename T>
inline constexpr bool isOptional = false;
template<typename U>
inline constexpr bool isOptional<std::optional<U>> = true;

template<typename T>
inline constexpr bool isVariant = false;
template<typename... U>
inline constexpr bool isVariant<std::variant<U...>> = true;

template<typename T>
inline constexpr bool isSequence = false;
template<typename U>
inline constexpr bool isSequence<QList<U>> = true;
template<typename U, typename A>
inline constexpr bool isSequence<std::vector<U, A>> = true;

template<typename T>
inline constexpr bool isUnorderedSet = false;
template<typename U>
inline constexpr bool isUnorderedSet<QSet<U>> = true;

template<typename T>
inline constexpr bool isOrderedMap = false;
template<typename K, typename V>
inline constexpr bool isOrderedMap<QMap<K, V>> = true;
template<typename K, typename V, typename C, typename A>
inline constexpr bool isOrderedMap<std::map<K, V, C, A>> = true;

template<typename T>
inline constexpr bool isUnorderedMap = false;
template<typename K, typename V>
inline constexpr bool isUnorderedMap<QHash<K, V>> = true;

template<typename T>
inline constexpr bool isTupleLike = false;
template<typename A, typename B>
inline constexpr bool isTupleLike<std::pair<A, B>> = true;
template<typename... U>
inline constexpr bool isTupleLike<std::tuple<U...>> = true;

template<typename T>
inline constexpr bool isDuration = false;
template<typename R, typename P>
inline constexpr bool isDuration<std::chrono::duration<R, P>> = true;

template<typename T>
concept HasQHash = requires(const T &value, size_t seed) {
    { qHash(value, seed) } -> std::convertible_to<size_t>;
};

// Combines hashes of an unordered collection: the same elements in any order give the same sum.
inline size_t combineUnordered(size_t sum, size_t elementHash)
{
    return sum + qHash(quint64(elementHash));
}

} // namespace record_hash_detail

template<typename T>
size_t hashValue(const T &value, size_t seed = 0);

// Hashes the values in order, each as hashValue does.
template<typename... Values>
size_t hashValues(size_t seed, const Values &...values)
{
    ((seed = hashValue(values, seed)), ...);
    return seed;
}

// Hashes every field of an aggregate record, in declaration order.
template<typename Record>
size_t hashFields(const Record &record, size_t seed = 0)
{
    static_assert(std::is_aggregate_v<Record>, "hashFields needs a record with public fields");
    boost::pfr::for_each_field(record,
                               [&seed](const auto &field) { seed = hashValue(field, seed); });
    return seed;
}

template<typename T>
size_t hashValue(const T &value, size_t seed)
{
    using namespace record_hash_detail;
    using ::qHash;
    if constexpr (std::is_same_v<T, json::Value> || std::is_same_v<T, json::Object> ||
                  std::is_same_v<T, json::Array>) {
        return json::hashValue(value, seed);
    } else if constexpr (isOptional<T>) {
        return value ? hashValue(*value, qHashMulti(seed, 1)) : qHashMulti(seed, 0);
    } else if constexpr (isVariant<T>) {
        return std::visit(
            [&](const auto &alternative) {
                return hashValue(alternative, qHashMulti(seed, value.index()));
            },
            value);
    } else if constexpr (isSequence<T>) {
        seed = qHashMulti(seed, value.size());
        for (const auto &element : value)
            seed = hashValue(element, seed);
        return seed;
    } else if constexpr (isUnorderedSet<T>) {
        size_t sum = 0;
        for (const auto &element : value)
            sum = combineUnordered(sum, hashValue(element));
        return qHashMulti(seed, value.size(), sum);
    } else if constexpr (isOrderedMap<T>) {
        seed = qHashMulti(seed, value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            if constexpr (requires { it.key(); })
                seed = hashValue(it.value(), hashValue(it.key(), seed));
            else
                seed = hashValue(it->second, hashValue(it->first, seed));
        }
        return seed;
    } else if constexpr (isUnorderedMap<T>) {
        size_t sum = 0;
        for (auto it = value.begin(); it != value.end(); ++it)
            sum = combineUnordered(sum, hashValue(it.value(), hashValue(it.key())));
        return qHashMulti(seed, value.size(), sum);
    } else if constexpr (isTupleLike<T>) {
        std::apply([&](const auto &...parts) { ((seed = hashValue(parts, seed)), ...); }, value);
        return seed;
    } else if constexpr (isDuration<T>) {
        return hashValue(value.count(), seed);
    } else if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<std::underlying_type_t<T>>(value), seed);
    } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::monostate>) {
        return qHashMulti(seed, 0);
    } else if constexpr (HasQHash<T>) {
        return qHash(value, seed);
    } else {
        return hashFields(value, seed);
    }
}

} // namespace velmo

// Defines the hash a record declared: every field, in order.
#define VELMO_RECORD_HASH(Type)                                                                    \
    size_t qHash(const Type &record, size_t seed) noexcept                                         \
    {                                                                                              \
        return ::velmo::hashFields(record, seed);                                                  \
    }

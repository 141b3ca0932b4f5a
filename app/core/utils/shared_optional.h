#pragma once

// An optional record kept behind a shared pointer, for records that hold one another: an
// episode holds its source, whose episodes are episodes again; a collection holds transcripts,
// and a transcript holds its collection. The record type may still be incomplete where a field
// of this type is declared. Reads like std::optional; copies share the one immutable value, and
// two holders are equal when both are empty or their values are equal.
//
//     SharedOptional<ContentSource> source;
//     episode.source = in.optional<ContentSource>("source");
//     if (episode.source) use(episode.source->name);

#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <memory>
#include <optional>
#include <utility>

namespace velmo {

template<typename T>
class SharedOptional
{
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value)
        : m_value(std::make_shared<const T>(std::move(value)))
    {}
    SharedOptional(std::optional<T> value)
    {
        if (value)
            m_value = std::make_shared<const T>(std::move(*value));
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return m_value != nullptr; }
    // Only when a value is held.
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    std::optional<T> toOptional() const
    {
        return m_value ? std::optional<T>(*m_value) : std::nullopt;
    }

    friend bool operator==(const SharedOptional &left, const SharedOptional &right)
    {
        if (left.m_value == right.m_value)
            return true;
        if (!left.m_value || !right.m_value)
            return false;
        return *left.m_value == *right.m_value;
    }
    friend size_t qHash(const SharedOptional &value, size_t seed = 0) noexcept
    {
        return value ? hashValue(*value.m_value, qHashMulti(seed, 1)) : qHashMulti(seed, 0);
    }

private:
    std::shared_ptr<const T> m_value;
};

template<typename T>
void appendDebug(QString &out, const SharedOptional<T> &value)
{
    if (value)
        appendDebug(out, *value);
    else
        out += QLatin1String("null");
}

namespace json {

template<typename T>
struct ToJson<SharedOptional<T>>
{
    static Value write(const SharedOptional<T> &value)
    {
        return value ? toValue(*value) : Value(nullptr);
    }
};

} // namespace json

} // namespace velmo

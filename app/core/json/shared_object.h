#pragma once

// A free-form JSON object that a record keeps as it was received (metadata the server stores
// for itself): read-only, shared between copies of the record, compared by content (keys in any
// order, values deeply) and written back unchanged.
//
//     std::optional<json::SharedObject> generationMeta;
//     record.generationMeta = in.optional<json::SharedObject>("generationMeta");
//     out.set("generationMeta", generationMeta);

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <memory>

namespace velmo::json {

class SharedObject
{
public:
    SharedObject();
    explicit SharedObject(Object object);

    const Object &object() const { return *m_object; }
    const Value *find(std::string_view key) const { return m_object->if_contains(key); }
    bool isEmpty() const { return m_object->empty(); }
    qsizetype size() const { return static_cast<qsizetype>(m_object->size()); }

    bool operator==(const SharedObject &other) const
    {
        return m_object == other.m_object || *m_object == *other.m_object;
    }
    friend size_t qHash(const SharedObject &object, size_t seed = 0) noexcept
    {
        return hashValue(*object.m_object, seed);
    }

private:
    std::shared_ptr<const Object> m_object;
};

template<>
struct FromJson<SharedObject>
{
    // Any JSON object; anything else is a type error.
    static SharedObject read(const Value &value, std::string_view what);
};

template<>
struct ToJson<SharedObject>
{
    static Value write(const SharedObject &object) { return Value(object.object()); }
};

} // namespace velmo::json

#include "shared/models/kind_union.h"

namespace velmo {

namespace {

std::string unionTagText(const json::Value *tag)
{
    if (!tag || tag->is_null())
        return "null";
    if (tag->is_string())
        return std::string(tag->get_string());
    return json::toText(*tag).toStdString();
}

} // namespace

UnionTagError::UnionTagError(std::string key, std::string unionName, const json::Value *tag)
    : json::TypeError("Invalid union type \"" + unionTagText(tag) + "\"!")
    , m_key(std::move(key))
    , m_unionName(std::move(unionName))
{}

} // namespace velmo

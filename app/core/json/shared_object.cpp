#include "core/json/shared_object.h"

namespace velmo::json {

namespace {

const std::shared_ptr<const Object> &emptyObject()
{
    static const std::shared_ptr<const Object> empty = std::make_shared<const Object>();
    return empty;
}

} // namespace

SharedObject::SharedObject()
    : m_object(emptyObject())
{}

SharedObject::SharedObject(Object object)
    : m_object(std::make_shared<const Object>(std::move(object)))
{}

SharedObject FromJson<SharedObject>::read(const Value &value, std::string_view what)
{
    if (!value.is_object())
        throwTypeError(what, "object", value);
    return SharedObject(value.get_object());
}

} // namespace velmo::json

#include "core/json/json_reader.h"

#include <cmath>
#include <limits>

namespace velmo::json {

void throwTypeError(std::string_view what, std::string_view expected, const Value &value)
{
    std::string message = "Expected ";
    message += expected;
    message += " for \"";
    message += what;
    message += "\" but got ";
    message += kindName(value);
    throw TypeError(message);
}

QString FromJson<QString>::read(const Value &value, std::string_view what)
{
    if (!value.is_string())
        throwTypeError(what, "string", value);
    return toQString(value.get_string());
}

qint64 FromJson<qint64>::read(const Value &value, std::string_view what)
{
    switch (value.kind()) {
    case boost::json::kind::int64:
        return value.get_int64();
    case boost::json::kind::uint64:
        if (value.get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throwTypeError(what, "64-bit integer", value);
        return static_cast<qint64>(value.get_uint64());
    case boost::json::kind::double_: {
        const double number = std::trunc(value.get_double());
        if (!std::isfinite(number) || number < -9.2233720368547758e18 ||
            number >= 9.2233720368547758e18)
            throwTypeError(what, "64-bit integer", value);
        return static_cast<qint64>(number);
    }
    default:
        throwTypeError(what, "number", value);
    }
}

int FromJson<int>::read(const Value &value, std::string_view what)
{
    const qint64 number = FromJson<qint64>::read(value, what);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throwTypeError(what, "32-bit integer", value);
    return static_cast<int>(number);
}

double FromJson<double>::read(const Value &value, std::string_view what)
{
    switch (value.kind()) {
    case boost::json::kind::int64:
        return static_cast<double>(value.get_int64());
    case boost::json::kind::uint64:
        return static_cast<double>(value.get_uint64());
    case boost::json::kind::double_:
        return value.get_double();
    default:
        throwTypeError(what, "number", value);
    }
}

bool FromJson<bool>::read(const Value &value, std::string_view what)
{
    if (!value.is_bool())
        throwTypeError(what, "bool", value);
    return value.get_bool();
}

Object FromJson<Object>::read(const Value &value, std::string_view what)
{
    if (!value.is_object())
        throwTypeError(what, "object", value);
    return value.get_object();
}

bool isInteger(const Value &value)
{
    return value.is_int64() || value.is_uint64();
}

ObjectReader::ObjectReader(const Value &value, std::string_view what)
    : m_what(what)
{
    if (!value.is_object())
        throwTypeError(what, "object", value);
    m_object = &value.get_object();
}

const Value *ObjectReader::find(std::string_view key) const
{
    const Value *value = m_object->if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

void ObjectReader::throwMissing(std::string_view key) const
{
    std::string message = "Missing required key \"";
    message += key;
    message += "\" in ";
    message += m_what;
    throw TypeError(message);
}

} // namespace velmo::json

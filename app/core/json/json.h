#pragma once

// The project's one JSON layer, over Boost.JSON: objects keep their key order and integers stay
// apart from reals, which stored forms, request bodies and hashes of request JSON rely on.

#include <boost/json.hpp>

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

namespace velmo::json {

using Value = boost::json::value;
using Object = boost::json::object;
using Array = boost::json::array;

// A JSON value of the wrong kind, or a required key that is absent or null.
class TypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Text that is not JSON, or a text member that is not in the expected format (a date-time).
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value that is well formed but not one of the accepted ones (an unknown enumeration name).
class ArgumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString toQString(boost::json::string_view text);
boost::json::string fromQString(const QString &text);
boost::json::string_view kindName(const Value &value);

// Parses a whole JSON text; throws FormatError, also for a number beyond the range of a double
// (1e400), which has no value that could be written back. Reals are read correctly rounded, so
// every real that toText writes reads back as the same double.
Value parse(QByteArrayView text);
// Compact JSON text in the value's own key order. Reals are written in their shortest form that
// reads back exactly, in plain decimals with ".0" on whole numbers ("0.5", "1.0", "100000.0",
// "0.0001") from 1e-6 up to 21 integer digits, and with an exponent without leading zeros beyond
// ("1e+21", "1.5e-7"), as the server and the stored forms expect.
QByteArray toText(const Value &value);

// A deep hash that follows equality: integers by numeric value whether stored signed or unsigned,
// object members in any order.
size_t hashValue(const Value &value, size_t seed = 0);
size_t hashValue(const Object &object, size_t seed = 0);
size_t hashValue(const Array &array, size_t seed = 0);

} // namespace velmo::json

#include "core/json/json.h"

#include <charconv>
#include <cmath>

namespace velmo::json {

QString toQString(boost::json::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

boost::json::string fromQString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

boost::json::string_view kindName(const Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::null: return "null";
    case boost::json::kind::bool_: return "bool";
    case boost::json::kind::int64:
    case boost::json::kind::uint64: return "int";
    case boost::json::kind::double_: return "double";
    case boost::json::kind::string: return "string";
    case boost::json::kind::array: return "array";
    case boost::json::kind::object: return "object";
    }
    return "unknown";
}

Value parse(QByteArrayView text)
{
    boost::system::error_code error;
    Value value = boost::json::parse(boost::json::string_view(text.data(), static_cast<size_t>(text.size())), error);
    if (error)
        throw FormatError("Invalid JSON: " + error.message());
    return value;
}

namespace {

void appendReal(std::string &out, double number)
{
    if (!std::isfinite(number)) {
        // JSON has no infinities or NaN.
        out += "null";
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number);
    std::string text(buffer, result.ptr);
    const size_t exponent = text.find('e');
    if (exponent == std::string::npos) {
        if (text.find('.') == std::string::npos)
            text += ".0";
    } else {
        // "1e-07" -> "1e-7"
        size_t digits = exponent + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
            ++digits;
        while (digits + 1 < text.size() && text[digits] == '0')
            text.erase(digits, 1);
    }
    out += text;
}

void appendValue(std::string &out, const Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::object: {
        out += '{';
        bool first = true;
        for (const auto &member : value.get_object()) {
            if (!first)
                out += ',';
            first = false;
            out += boost::json::serialize(boost::json::string_view(member.key()));
            out += ':';
            appendValue(out, member.value());
        }
        out += '}';
        break;
    }
    case boost::json::kind::array: {
        out += '[';
        bool first = true;
        for (const Value &element : value.get_array()) {
            if (!first)
                out += ',';
            first = false;
            appendValue(out, element);
        }
        out += ']';
        break;
    }
    case boost::json::kind::double_:
        appendReal(out, value.get_double());
        break;
    default:
        out += boost::json::serialize(value);
        break;
    }
}

} // namespace

QByteArray toText(const Value &value)
{
    std::string text;
    appendValue(text, value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace velmo::json

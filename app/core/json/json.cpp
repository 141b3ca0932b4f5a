#include "core/json/json.h"

#include <boost/json/basic_parser_impl.hpp>

#include <QHashFunctions>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velmo::json {

QString toQString(boost::json::string_view text)
{
    // QString::fromUtf8 would drop a leading U+FEFF, which is part of the text here.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

boost::json::string fromQString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(
        boost::json::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

boost::json::string_view kindName(const Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return "null";
    case boost::json::kind::bool_:
        return "bool";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return "int";
    case boost::json::kind::double_:
        return "double";
    case boost::json::kind::string:
        return "string";
    case boost::json::kind::array:
        return "array";
    case boost::json::kind::object:
        return "object";
    }
    return "unknown";
}

namespace {

// Builds values as Boost.JSON's own parser does, except for reals: Boost reads them with an
// approximation that is not correctly rounded for many 16 and 17 digit numbers, so the number's
// text is converted again with std::from_chars, which is. Integers stay as Boost reads them.
class ParseHandler
{
public:
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    ParseHandler(unsigned char *buffer, std::size_t size)
        : m_values(boost::json::storage_ptr(), buffer, size)
    {}

    bool on_document_begin(boost::json::error_code &) { return true; }
    bool on_document_end(boost::json::error_code &) { return true; }
    bool on_object_begin(boost::json::error_code &) { return true; }
    bool on_object_end(std::size_t size, boost::json::error_code &)
    {
        m_values.push_object(size);
        return true;
    }
    bool on_array_begin(boost::json::error_code &) { return true; }
    bool on_array_end(std::size_t size, boost::json::error_code &)
    {
        m_values.push_array(size);
        return true;
    }
    bool on_key_part(boost::json::string_view text, std::size_t, boost::json::error_code &)
    {
        m_values.push_chars(text);
        return true;
    }
    bool on_key(boost::json::string_view text, std::size_t, boost::json::error_code &)
    {
        m_values.push_key(text);
        return true;
    }
    bool on_string_part(boost::json::string_view text, std::size_t, boost::json::error_code &)
    {
        m_values.push_chars(text);
        return true;
    }
    bool on_string(boost::json::string_view text, std::size_t, boost::json::error_code &)
    {
        m_values.push_string(text);
        return true;
    }
    // Only a text given in pieces splits a number; parse gives the whole text at once, so the
    // number handlers below always see the whole number.
    bool on_number_part(boost::json::string_view, boost::json::error_code &) { return true; }
    bool on_int64(std::int64_t number, boost::json::string_view, boost::json::error_code &)
    {
        m_values.push_int64(number);
        return true;
    }
    bool on_uint64(std::uint64_t number, boost::json::string_view, boost::json::error_code &)
    {
        m_values.push_uint64(number);
        return true;
    }
    bool on_double(double approximation, boost::json::string_view text,
                   boost::json::error_code &error)
    {
        double number = 0;
        const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (result == std::errc::result_out_of_range && std::fabs(approximation) < 1) {
            // Nearer to zero than to the smallest subnormal: zero, its correctly rounded value.
            number = text.starts_with('-') ? -0.0 : 0.0;
        } else if (result != std::errc() || end != text.data() + text.size()) {
            // Beyond the largest double: no value that could be written back.
            m_outOfRange.assign(text.data(), text.size());
            error = boost::json::error::exponent_overflow;
            return false;
        }
        m_values.push_double(number);
        return true;
    }
    bool on_bool(bool value, boost::json::error_code &)
    {
        m_values.push_bool(value);
        return true;
    }
    bool on_null(boost::json::error_code &)
    {
        m_values.push_null();
        return true;
    }
    bool on_comment_part(boost::json::string_view, boost::json::error_code &) { return true; }
    bool on_comment(boost::json::string_view, boost::json::error_code &) { return true; }

    void reset() { m_values.reset(); }
    Value release() { return m_values.release(); }
    const std::string &outOfRange() const { return m_outOfRange; }

private:
    boost::json::value_stack m_values;
    std::string m_outOfRange;
};

} // namespace

Value parse(QByteArrayView text)
{
    unsigned char buffer[BOOST_JSON_STACK_BUFFER_SIZE];
    boost::json::basic_parser<ParseHandler> parser(boost::json::parse_options(), buffer,
                                                   sizeof(buffer));
    parser.handler().reset();
    boost::system::error_code error;
    const auto size = static_cast<std::size_t>(text.size());
    const std::size_t used = parser.write_some(false, text.data(), size, error);
    if (!error && used < size)
        error = boost::json::error::extra_data;
    if (error) {
        if (!parser.handler().outOfRange().empty())
            throw FormatError("Invalid JSON: number out of range: " +
                              parser.handler().outOfRange());
        throw FormatError("Invalid JSON: " + error.message());
    }
    return parser.handler().release();
}

namespace {

void appendReal(std::string &out, double number)
{
    if (!std::isfinite(number)) {
        // JSON has no infinities or NaN.
        out += "null";
        return;
    }
    // The shortest digits that read back exactly, then placed as a number's usual text: plain
    // decimals from 1e-6 up to 21 integer digits, an exponent beyond either end.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t exponentAt = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, exponentAt);
    if (mantissa.starts_with('-')) {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    std::from_chars(scientific.data() + exponentAt + 1 + (scientific[exponentAt + 1] == '+'),
                    scientific.data() + scientific.size(), exponent);
    const int count = static_cast<int>(digits.size());
    // The decimal point sits after `point` digits: 1.5e-7 has point -6, 100000.0 has point 6.
    const int point = exponent + 1;
    if (count <= point && point <= 21) {
        out += digits;
        out.append(static_cast<size_t>(point - count), '0');
        out += ".0";
    } else if (0 < point && point <= 21) {
        out.append(digits, 0, static_cast<size_t>(point));
        out += '.';
        out.append(digits, static_cast<size_t>(point));
    } else if (-6 < point && point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    }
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

size_t hashValue(const Value &value, size_t seed)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return qHashMulti(seed, 0);
    case boost::json::kind::bool_:
        return qHashMulti(seed, 1, value.get_bool());
    // Integers compare by numeric value whether stored signed or unsigned.
    case boost::json::kind::int64:
        return qHashMulti(seed, 2, value.get_int64());
    case boost::json::kind::uint64:
        return value.get_uint64() <=
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? qHashMulti(seed, 2, static_cast<qint64>(value.get_uint64()))
                   : qHashMulti(seed, 3, static_cast<quint64>(value.get_uint64()));
    case boost::json::kind::double_:
        return qHashMulti(seed, 4, value.get_double());
    case boost::json::kind::string:
        return qHashMulti(
            seed, 5,
            QByteArrayView(value.get_string().data(), qsizetype(value.get_string().size())));
    case boost::json::kind::array:
        return hashValue(value.get_array(), seed);
    case boost::json::kind::object:
        return hashValue(value.get_object(), seed);
    }
    return seed;
}

size_t hashValue(const Array &array, size_t seed)
{
    size_t hash = qHashMulti(seed, 6);
    for (const Value &element : array)
        hash = hashValue(element, hash);
    return hash;
}

size_t hashValue(const Object &object, size_t seed)
{
    // Order-independent, like object equality.
    size_t combined = 0;
    for (const auto &member : object) {
        const size_t keyHash =
            qHash(QByteArrayView(member.key().data(), qsizetype(member.key().size())));
        combined += hashValue(member.value(), keyHash) * 31 + keyHash;
    }
    return qHashMulti(seed, 7, combined);
}

} // namespace velmo::json

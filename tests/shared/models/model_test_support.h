#pragma once

// Reading records from JSON text and checking tables of inputs that must fail.

#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "core/utils/record_text.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace velmo {

// Failure messages show records in their text form.
template<HasToString T>
void PrintTo(const T &record, std::ostream *out)
{
    *out << record.toString().toStdString();
}

} // namespace velmo

namespace velmo::testing {

inline json::Value parseJson(const char *text)
{
    return json::parse(QByteArray(text));
}

template<typename T>
T readJson(const char *text)
{
    return T::fromJson(parseJson(text));
}

inline QByteArray jsonText(const json::Object &object)
{
    return json::toText(json::Value(object));
}

template<typename T>
QByteArray writtenText(const T &record)
{
    return jsonText(record.toJson());
}

// The keys of a JSON object in order.
inline std::vector<std::string> keysOf(const json::Object &object)
{
    std::vector<std::string> keys;
    for (const auto &member : object)
        keys.emplace_back(member.key());
    return keys;
}

enum class Failure { type, format, argument };

struct BadInput
{
    const char *name;
    std::function<void()> read;
    Failure expected;
    // A part of the error text, when the text matters.
    const char *message = nullptr;
};

template<typename T>
std::function<void()> reading(const char *text)
{
    return [text] { (void)T::fromJson(parseJson(text)); };
}

inline void expectEachFails(const std::vector<BadInput> &cases)
{
    for (const BadInput &input : cases) {
        SCOPED_TRACE(input.name);
        std::string message;
        std::optional<Failure> failure;
        try {
            input.read();
        } catch (const json::TypeError &error) {
            failure = Failure::type;
            message = error.what();
        } catch (const json::FormatError &error) {
            failure = Failure::format;
            message = error.what();
        } catch (const json::ArgumentError &error) {
            failure = Failure::argument;
            message = error.what();
        }
        ASSERT_TRUE(failure.has_value()) << "read did not fail";
        EXPECT_EQ(*failure, input.expected) << message;
        if (input.message) {
            EXPECT_NE(message.find(input.message), std::string::npos) << message;
        }
    }
}

} // namespace velmo::testing

#pragma once

// What every repository shares: the API client its creator hands it, its path prefix, the parse
// shapes, the failure actions and the cancellation rule.
//
//     class ConfigRepository : public Repository
//     {
//     public:
//         explicit ConfigRepository(ApiClient &client) : Repository(QStringLiteral("/config"),
//         client) {} QCoro::Task<Foo> foo()
//         {
//             auto result = co_await client().get<Foo>(path(u"/foo"), parse::record<Foo>());
//             co_return dataOrThrowMessage(result, QStringLiteral("FAILED_TO_LOAD_FOO"));
//         }
//     };

#include "core/api_client/api_client.h"
#include "core/api_client/api_exceptions.h"
#include "core/api_client/cancel_token.h"
#include "core/json/json_reader.h"

#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace velmo {

class Repository
{
public:
    // A prefix begins with "/" and has no trailing slash.
    Repository(QString prefix, ApiClient &client)
        : m_client(&client)
        , m_prefix(std::move(prefix))
    {}

    ApiClient &client() const { return *m_client; }
    const QString &prefix() const { return m_prefix; }
    // The prefix followed by the suffix.
    QString path(QStringView suffix = {}) const { return m_prefix + suffix; }

private:
    ApiClient *m_client;
    QString m_prefix;
};

// Parse functions of the common shapes.
namespace parse {

// `data` is a JSON object read by the record's fromJson.
template<typename T>
ApiParse<T> record()
{
    return [](const json::Value &data) { return T::fromJson(data); };
}

// As record(), for a result that admits absence (a null `data` gives nothing).
template<typename T>
ApiParse<std::optional<T>> recordOrNothing()
{
    return [](const json::Value &data) { return std::optional<T>(T::fromJson(data)); };
}

// `data` is a JSON array whose elements are read in order.
template<typename T>
ApiParse<QList<T>> list()
{
    return [](const json::Value &data) { return json::FromJson<QList<T>>::read(data, "data"); };
}

// The elements of an array that are JSON objects; any other value gives an empty list.
template<typename T>
QList<T> tolerantList(const json::Value &value)
{
    QList<T> records;
    if (!value.is_array())
        return records;
    for (const json::Value &element : value.get_array()) {
        if (element.is_object())
            records.append(T::fromJson(element));
    }
    return records;
}

template<typename T>
ApiParse<QList<T>> tolerantList()
{
    return [](const json::Value &data) { return tolerantList<T>(data); };
}

// `data` is a JSON object, returned unchanged.
ApiParse<json::Object> rawObject();
// `data` is ignored.
ApiParse<bool> constantTrue();

} // namespace parse

// The failure action "throw message": PlainException with the failure's message, or with the
// fallback when the message is empty.
[[noreturn]] void throwMessage(const ApiFailure &failure, const QString &fallback = QString());

// The data of a success, else the "throw message" action.
template<typename T>
T dataOrThrowMessage(const ApiResult<T> &result, const QString &fallback = QString())
{
    if (const ApiFailure *failure = result.failureValue())
        throwMessage(*failure, fallback);
    return result.data();
}

// One path segment made of any text (an id from a link or a route): its UTF-8 bytes
// percent-encoded except ASCII letters, digits and - _ . ! ~ * ' ( ), so a slash, a question mark
// or a space stays inside the segment. A segment of dots only is encoded whole ("%2E%2E"), so it
// never names the current or the parent folder.
QString encodePathSegment(QStringView text);

// The cancellation rule of operations that honour their token: once the token is cancelled the
// operation ends in RequestCancelledError, whatever the client answered.
void throwIfCancelled(const std::optional<CancelToken> &token);

// Cancels the token when the scope ends, however it ends: an operation with a time limit of its
// own aborts its request still running.
class CancelOnExit
{
public:
    explicit CancelOnExit(CancelToken token)
        : m_token(std::move(token))
    {}
    CancelOnExit(const CancelOnExit &) = delete;
    CancelOnExit &operator=(const CancelOnExit &) = delete;
    ~CancelOnExit() { m_token.cancel(); }

private:
    CancelToken m_token;
};

// "<request line> failed: <message>" and "<request line> error: <error>".
void logRequestFailure(const QLoggingCategory &category, const QString &requestLine,
                       const ApiFailure &failure);
void logRequestError(const QLoggingCategory &category, const QString &requestLine,
                     const std::exception &error);

} // namespace velmo

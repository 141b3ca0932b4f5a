#pragma once

// The value every server call returns: ApiSuccess with the decoded data, or ApiFailure with a
// message, a reason, the HTTP status and the server's error code. Both compare by content (the
// data deeply), hash consistently with that, and have a text form for diagnostics:
//
//     ApiResult<QString>.success(data: hello)
//     ApiResult<QString>.failure(message: 未知错误, reason: ApiFailureReason.serverRejected,
//     statusCode: null, code: null)

#include "core/api_client/api_exceptions.h"
#include "core/api_client/value_traits.h"
#include "core/json/json.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace velmo {

enum class ApiFailureReason {
    // Status 401 or 403.
    unauthorized,
    // An envelope whose `success` is not true, or an error status below 500 or none.
    serverRejected,
    // Status 500 and above.
    serverError,
    // Every transport failure but a cancellation.
    networkUnreachable,
    // A cancellation, or an answer that cannot be decoded.
    unknown,
};

// "ApiFailureReason.unauthorized" and so on.
QString toString(ApiFailureReason reason);

// Failure texts of the network layer.
namespace api_text {
inline QString unknownError()
{
    return QStringLiteral("未知错误");
}
inline QString requestCancelled()
{
    return QStringLiteral("请求已取消");
}
// "未知错误: " followed by the text form of the error.
QString unknownErrorWith(const QString &errorText);
} // namespace api_text

template<typename T>
struct ApiSuccess
{
    T data;
};

struct ApiFailure
{
    QString message;
    ApiFailureReason reason = ApiFailureReason::unknown;
    std::optional<int> statusCode;
    std::optional<QString> code;

    bool operator==(const ApiFailure &) const = default;
    // The fields part of the text form: "message: ..., reason: ..., statusCode: ..., code: ...".
    QString fieldsText() const;
};

size_t qHash(const ApiFailure &record, size_t seed = 0) noexcept;

// Turns the envelope's `data` into T; called only with a value that is not null.
template<typename T>
using ApiParse = std::function<T(const json::Value &)>;

template<typename T>
class ApiResult
{
public:
    ApiResult(ApiSuccess<T> success)
        : m_value(std::move(success))
    {}
    ApiResult(ApiFailure failure)
        : m_value(std::move(failure))
    {}

    static ApiResult success(T data) { return ApiResult(ApiSuccess<T>{std::move(data)}); }
    static ApiResult failure(ApiFailure failure) { return ApiResult(std::move(failure)); }

    // Decodes one server envelope. A true `success` gives the parsed `data` (absent or null data
    // gives a success without data when T admits absence, else throws json::TypeError); any
    // other `success` gives a failure with the envelope's message and code. Errors of `parse`
    // are not caught here.
    static ApiResult fromJson(const json::Value &envelope, const ApiParse<T> &parse);

    bool isSuccess() const { return std::holds_alternative<ApiSuccess<T>>(m_value); }
    bool isFailure() const { return !isSuccess(); }
    const ApiSuccess<T> *successValue() const { return std::get_if<ApiSuccess<T>>(&m_value); }
    const ApiFailure *failureValue() const { return std::get_if<ApiFailure>(&m_value); }
    // The data of a success; call only on one.
    const T &data() const { return std::get<ApiSuccess<T>>(m_value).data; }
    const ApiFailure &failure() const { return std::get<ApiFailure>(m_value); }

    // The data of a success; for a failure throws ApiException with the failure's message.
    T dataOrThrow() const
    {
        if (const auto *failure = failureValue())
            throw ApiException(failure->message);
        return data();
    }

    bool operator==(const ApiResult &other) const
    {
        if (isSuccess() != other.isSuccess())
            return false;
        if (isSuccess())
            return ValueTraits<T>::equal(data(), other.data());
        return failure() == other.failure();
    }

    QString toString() const
    {
        const QString head =
            QStringLiteral("ApiResult<") + ValueTraits<T>::typeName() + QLatin1Char('>');
        if (isSuccess())
            return head + QStringLiteral(".success(data: ") + ValueTraits<T>::text(data()) +
                   QLatin1Char(')');
        return head + QStringLiteral(".failure(") + failure().fieldsText() + QLatin1Char(')');
    }

    friend size_t qHash(const ApiResult &result, size_t seed = 0)
    {
        if (result.isSuccess())
            return qHashMulti(seed, 1, ValueTraits<T>::hash(result.data()));
        return qHash(result.failure(), qHashMulti(seed, 2));
    }

private:
    std::variant<ApiSuccess<T>, ApiFailure> m_value;
};

namespace api_envelope {
// The envelope's `success` is the boolean true.
bool isSuccess(const json::Object &envelope);
// The failure an envelope without a true `success` stands for.
ApiFailure rejection(const json::Object &envelope);
// Throws json::TypeError unless the value is an object.
const json::Object &requireObject(const json::Value &envelope);
// The `data` member, or null when it is absent or null.
const json::Value *data(const json::Object &envelope);
} // namespace api_envelope

template<typename T>
ApiResult<T> ApiResult<T>::fromJson(const json::Value &envelope, const ApiParse<T> &parse)
{
    const json::Object &object = api_envelope::requireObject(envelope);
    if (!api_envelope::isSuccess(object))
        return ApiResult(api_envelope::rejection(object));
    const json::Value *data = api_envelope::data(object);
    if (!data)
        return ApiResult(ApiSuccess<T>{ValueTraits<T>::absent()});
    return ApiResult(ApiSuccess<T>{parse(*data)});
}

} // namespace velmo

#include "core/api_client/api_result.h"

#include "core/utils/record_hash.h"
#include <boost/core/demangle.hpp>

namespace velmo {

QString exceptionText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString toString(ApiFailureReason reason)
{
    switch (reason) {
    case ApiFailureReason::unauthorized:
        return QStringLiteral("ApiFailureReason.unauthorized");
    case ApiFailureReason::serverRejected:
        return QStringLiteral("ApiFailureReason.serverRejected");
    case ApiFailureReason::serverError:
        return QStringLiteral("ApiFailureReason.serverError");
    case ApiFailureReason::networkUnreachable:
        return QStringLiteral("ApiFailureReason.networkUnreachable");
    case ApiFailureReason::unknown:
        return QStringLiteral("ApiFailureReason.unknown");
    }
    return QStringLiteral("ApiFailureReason.unknown");
}

QString api_text::unknownErrorWith(const QString &errorText)
{
    return unknownError() + QStringLiteral(": ") + errorText;
}

QString ApiFailure::fieldsText() const
{
    return QStringLiteral("message: ") + message + QStringLiteral(", reason: ") + toString(reason) +
           QStringLiteral(", statusCode: ") +
           (statusCode ? QString::number(*statusCode) : QStringLiteral("null")) +
           QStringLiteral(", code: ") + code.value_or(QStringLiteral("null"));
}

namespace api_envelope {

bool isSuccess(const json::Object &envelope)
{
    const json::Value *success = envelope.if_contains("success");
    return success && success->is_bool() && success->get_bool();
}

ApiFailure rejection(const json::Object &envelope)
{
    ApiFailure failure;
    failure.reason = ApiFailureReason::serverRejected;
    const json::Value *message = envelope.if_contains("message");
    failure.message = message && message->is_string() ? json::toQString(message->get_string())
                                                      : api_text::unknownError();
    if (const json::Value *code = envelope.if_contains("code"); code && code->is_string())
        failure.code = json::toQString(code->get_string());
    return failure;
}

const json::Object &requireObject(const json::Value &envelope)
{
    if (!envelope.is_object())
        throw json::TypeError("Expected the answer to be a JSON object, got " +
                              std::string(json::kindName(envelope)));
    return envelope.get_object();
}

const json::Value *data(const json::Object &envelope)
{
    const json::Value *data = envelope.if_contains("data");
    return data && !data->is_null() ? data : nullptr;
}

} // namespace api_envelope

namespace value_traits_detail {

QString typeName(const std::type_info &type)
{
    QString name = QString::fromStdString(boost::core::demangle(type.name()));
    name.replace(QStringLiteral("velmo::"), QString());
    return name;
}

QString jsonText(const json::Value &value)
{
    return QString::fromUtf8(json::toText(value));
}

void throwAbsentData(const QString &typeName)
{
    throw json::TypeError("The answer carried no data for a result of type " +
                          typeName.toStdString());
}

} // namespace value_traits_detail

VELMO_RECORD_HASH(ApiFailure)

} // namespace velmo

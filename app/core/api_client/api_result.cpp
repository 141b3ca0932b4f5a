#include "core/api_client/api_result.h"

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

size_t qHash(const ApiFailure &failure, size_t seed)
{
    return qHashMulti(seed, failure.message, static_cast<int>(failure.reason),
                      failure.statusCode.value_or(-1), failure.statusCode.has_value(),
                      failure.code.value_or(QString()), failure.code.has_value());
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

size_t jsonHash(const json::Value &value, size_t seed)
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
    case boost::json::kind::array: {
        size_t hash = qHashMulti(seed, 6);
        for (const json::Value &element : value.get_array())
            hash = jsonHash(element, hash);
        return hash;
    }
    case boost::json::kind::object: {
        // Order-independent, like object equality.
        size_t combined = 0;
        for (const auto &member : value.get_object()) {
            const size_t keyHash =
                qHash(QByteArrayView(member.key().data(), qsizetype(member.key().size())));
            combined += jsonHash(member.value(), keyHash) * 31 + keyHash;
        }
        return qHashMulti(seed, 7, combined);
    }
    }
    return seed;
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

} // namespace velmo

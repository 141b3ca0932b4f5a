#include "core/api_client/repository_frame.h"

namespace velmo {

ApiParse<json::Object> parse::rawObject()
{
    return [](const json::Value &data) { return json::FromJson<json::Object>::read(data, "data"); };
}

ApiParse<bool> parse::constantTrue()
{
    return [](const json::Value &) { return true; };
}

void throwMessage(const ApiFailure &failure, const QString &fallback)
{
    throw PlainException(failure.message.isEmpty() && !fallback.isEmpty() ? fallback
                                                                          : failure.message);
}

void throwIfCancelled(const std::optional<CancelToken> &token)
{
    if (token)
        token->throwIfCancelled();
}

void logRequestFailure(const QLoggingCategory &category, const QString &requestLine,
                       const ApiFailure &failure)
{
    qCWarning(category).noquote() << requestLine + QStringLiteral(" failed: ") + failure.message;
}

void logRequestError(const QLoggingCategory &category, const QString &requestLine,
                     const std::exception &error)
{
    qCWarning(category).noquote() << requestLine + QStringLiteral(" error: ") +
                                         exceptionText(error);
}

} // namespace velmo

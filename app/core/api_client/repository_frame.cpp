#include "core/api_client/repository_frame.h"

#include <algorithm>
#include <cstring>

namespace velmo {

ApiParse<json::Object> parse::rawObject()
{
    return [](const json::Value &data) { return json::FromJson<json::Object>::read(data, "data"); };
}

ApiParse<bool> parse::constantTrue()
{
    return [](const json::Value &) { return true; };
}

QString encodePathSegment(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    const bool dotsOnly = !bytes.isEmpty() &&
                          std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '.'; });
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept =
            !dotsOnly && ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || std::strchr("-_.!~*'()", c) != nullptr);
        if (kept && byte != 0) {
            encoded.append(QLatin1Char(c));
        } else {
            encoded.append(QLatin1Char('%'));
            encoded.append(QLatin1Char(kHex[byte >> 4]));
            encoded.append(QLatin1Char(kHex[byte & 0x0F]));
        }
    }
    return encoded;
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

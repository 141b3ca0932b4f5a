#include "core/api_client/error_body.h"

namespace velmo::error_body {

namespace {

std::optional<QString> nonEmptyText(const json::Value *value)
{
    if (!value || !value->is_string() || value->get_string().empty())
        return std::nullopt;
    return json::toQString(value->get_string());
}

QString issuePathText(const json::Array &path)
{
    QStringList parts;
    for (const json::Value &element : path) {
        if (element.is_string())
            parts.append(json::toQString(element.get_string()));
        else
            parts.append(QString::fromUtf8(json::toText(element)));
    }
    return parts.join(QLatin1Char('.'));
}

bool isJsonContentType(const HttpHeaders &headers)
{
    const QByteArray type = headers.value("content-type").value_or(QByteArray()).toLower();
    const qsizetype parameters = type.indexOf(';');
    const QByteArray mime = (parameters < 0 ? type : type.left(parameters)).trimmed();
    return mime == "application/json" || mime.endsWith("+json");
}

std::optional<json::Value> tryParse(QByteArrayView text)
{
    try {
        return json::parse(text);
    } catch (const json::FormatError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> messageFromObject(const json::Object &object)
{
    if (auto message = nonEmptyText(object.if_contains("message")))
        return message;
    const json::Value *error = object.if_contains("error");
    if (!error)
        return std::nullopt;
    if (error->is_string())
        return nonEmptyText(error);
    if (!error->is_object())
        return std::nullopt;
    const json::Object &errorObject = error->get_object();
    if (auto message = nonEmptyText(errorObject.if_contains("message")))
        return message;
    const json::Value *issues = errorObject.if_contains("issues");
    if (!issues || !issues->is_array() || issues->get_array().empty())
        return std::nullopt;
    const json::Value &first = issues->get_array().front();
    if (!first.is_object())
        return std::nullopt;
    auto message = nonEmptyText(first.get_object().if_contains("message"));
    if (!message)
        return std::nullopt;
    const json::Value *path = first.get_object().if_contains("path");
    if (path && path->is_array()) {
        const QString pathText = issuePathText(path->get_array());
        if (!pathText.isEmpty())
            return pathText + QStringLiteral(": ") + *message;
    }
    return message;
}

std::optional<QString> messageFromText(const QString &text)
{
    const std::optional<json::Value> parsed = tryParse(text.toUtf8());
    if (parsed && parsed->is_object())
        return nonEmptyText(parsed->get_object().if_contains("message"));
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> messageFromAnswer(const HttpHeaders &headers, const QByteArray &body)
{
    if (isJsonContentType(headers)) {
        const std::optional<json::Value> parsed = tryParse(body);
        if (parsed) {
            if (parsed->is_object())
                return messageFromObject(parsed->get_object());
            if (parsed->is_string())
                return messageFromText(json::toQString(parsed->get_string()));
            return std::nullopt;
        }
    }
    return messageFromText(QString::fromUtf8(body));
}

std::optional<QString> apiErrorCode(const QByteArray &body)
{
    const std::optional<json::Value> parsed = tryParse(body);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const json::Value *code = parsed->get_object().if_contains("code");
    if (!code || !code->is_string())
        return std::nullopt;
    const QString trimmed = json::toQString(code->get_string()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString bodyKind(const HttpHeaders &headers, const QByteArray &body)
{
    if (isJsonContentType(headers)) {
        if (const std::optional<json::Value> parsed = tryParse(body))
            return json::toQString(json::kindName(*parsed));
    }
    return QStringLiteral("string");
}

} // namespace velmo::error_body

#pragma once

// Reading the server's message and error code out of an error answer's body.

#include "core/api_client/http_types.h"
#include "core/json/json.h"

#include <QString>

#include <optional>

namespace velmo::error_body {

// From a JSON object: `message`; else `error` when it is a text; else `error.message`; else the
// first of `error.issues` as "path.to.field: message" (or the message alone without a path).
// Empty texts count as absent.
std::optional<QString> messageFromObject(const json::Object &object);
// From a text body: the `message` of the JSON object it holds, else the text itself.
std::optional<QString> messageFromText(const QString &text);
// The server's message of an error answer; JSON bodies are read as objects, other bodies as text.
std::optional<QString> messageFromAnswer(const HttpHeaders &headers, const QByteArray &body);
// The trimmed, non-empty `code` of a JSON object body.
std::optional<QString> apiErrorCode(const QByteArray &body);
// The kind of the body value, for log lines: "object", "array", "string", "null" and so on.
QString bodyKind(const HttpHeaders &headers, const QByteArray &body);

} // namespace velmo::error_body

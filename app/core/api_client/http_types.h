#pragma once

// The values of the client's HTTP layer: a request as callers describe it, an answer, and the
// transport failure that ends an attempt.

#include "core/api_client/cancel_token.h"
#include "core/json/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace velmo {

// Header lines in order; names compare case-insensitively.
class HttpHeaders
{
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<std::pair<QByteArray, QByteArray>> lines)
        : m_lines(lines)
    {}

    // The first value of the header, if any.
    std::optional<QByteArray> value(QByteArrayView name) const;
    bool contains(QByteArrayView name) const { return value(name).has_value(); }
    // Replaces the first line of that name in place and drops the others; appends when there is
    // none.
    void set(const QByteArray &name, const QByteArray &value);
    void append(const QByteArray &name, const QByteArray &value) { m_lines.append({name, value}); }
    void remove(QByteArrayView name);
    const QList<std::pair<QByteArray, QByteArray>> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

private:
    QList<std::pair<QByteArray, QByteArray>> m_lines;
};

// Query parameters in order. A null value is written as the bare key, an array as one
// key=value pair per element, other values in their JSON text (strings unquoted).
using QueryParameters = json::Object;

struct MultipartPart
{
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    // The part's bytes, or a file read afresh for every attempt.
    QByteArray data;
    std::optional<QString> filePath;
};

class RequestBody
{
public:
    enum class Kind { none, json, bytes, multipart, fileRange };

    RequestBody() = default;
    static RequestBody fromJson(json::Value value);
    static RequestBody fromBytes(QByteArray data, QByteArray contentType);
    // Rebuilt from the same parts for every attempt.
    static RequestBody fromMultipart(QList<MultipartPart> parts);
    // `length` bytes of the file from `offset`, read from disk as they are sent (never whole in
    // memory). A file that ends before the range does fails the request with the cause kind
    // "FileSystemException" and the text "无法读取足够的数据：预期 <length> 字节,实际读取 <read>
    // 字节".
    static RequestBody fromFileRange(QString filePath, qint64 offset, qint64 length,
                                     QByteArray contentType);

    Kind kind() const { return m_kind; }
    const json::Value &jsonValue() const { return m_json; }
    const QByteArray &bytes() const { return m_bytes; }
    const QByteArray &contentType() const { return m_contentType; }
    const QList<MultipartPart> &parts() const { return m_parts; }
    const QString &filePath() const { return m_filePath; }
    qint64 offset() const { return m_offset; }
    qint64 length() const { return m_length; }

private:
    Kind m_kind = Kind::none;
    json::Value m_json;
    QByteArray m_bytes;
    QByteArray m_contentType;
    QList<MultipartPart> m_parts;
    QString m_filePath;
    qint64 m_offset = 0;
    qint64 m_length = 0;
};

struct HttpRequest
{
    QByteArray method = "GET";
    // A path under the base address beginning with "/", or an absolute address.
    QString path;
    QueryParameters query;
    RequestBody body;
    // Sent on top of the default headers.
    HttpHeaders headers;
    // Replaces the client's receive time-out for this request.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Switches the retry step off for this request.
    bool disableRetry = false;
    std::optional<CancelToken> cancelToken;
    // Which statuses count as an answer; by default 200 to 299.
    std::function<bool(int)> validateStatus;
};

struct HttpResponse
{
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    QUrl url;
};

enum class TransportErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    // An answer whose status the request does not accept.
    badResponse,
    cancel,
    connectionError,
    unknown,
};

// The text form of a failure kind, as log lines and failure texts write it: "connectionTimeout",
// "receiveTimeout", "cancel", ...
QString transportErrorKindName(TransportErrorKind kind);

struct TransportError
{
    TransportErrorKind kind = TransportErrorKind::unknown;
    QByteArray method;
    QUrl url;
    // An error answer's status, headers and whole body.
    std::optional<int> statusCode;
    HttpHeaders responseHeaders;
    QByteArray responseBody;
    // The failure's own message, and the kind and text of the underlying cause.
    QString message;
    QString causeKind;
    QString causeText;

    bool hasAnswer() const { return statusCode.has_value(); }
};

// The failure of a request on the open HTTP layer. what() is the user-facing failure text.
class HttpException : public std::exception
{
public:
    explicit HttpException(TransportError error);
    const TransportError &error() const { return m_error; }
    TransportErrorKind kind() const { return m_error.kind; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    TransportError m_error;
    QByteArray m_what;
};

// The text the failure stands for: "连接超时", "网络连接失败", the server's message of an error
// answer, and so on.
QString transportFailureMessage(const TransportError &error);

} // namespace velmo

namespace velmo {
// "GET https://host/path" for log lines and the unknown failure's text.
QString transportEndpoint(const TransportError &error);
// The details of an unknown transport failure joined with " | ", or "no detail".
QString transportUnknownDetail(const TransportError &error);
} // namespace velmo

#pragma once

// What was thrown, as the crash-report filter looks at it: the kind of failure and the few facts
// its rules read (the HTTP failure's category and status, a plugin's error code, the message).
// crashThrownFrom describes a caught exception; the object-storage client, which has no
// exception class of its own yet, makes its cancellation with objectStorageCancelled.

#include "core/json/json_reader.h"

#include <QString>

#include <exception>
#include <optional>

namespace velmo {

enum class CrashThrownKind {
    // HttpException of the open HTTP layer.
    httpError,
    // ApiException of dataOrThrow and the event streams.
    apiError,
    // SocketException.
    socketError,
    // TlsHandshakeException.
    tlsHandshakeError,
    // PlatformException: a native plugin's error reply with its code.
    platformError,
    // BadStateException: a state error with its message.
    stateError,
    // The object-storage client's request that was cancelled.
    objectStorageCancelled,
    // Any other exception, by its type name and what().
    other,
};

// The categories of a failed HTTP request.
enum class HttpFailureCategory {
    cancel,
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    connectionError,
    badCertificate,
    // An answer with a status the request does not accept.
    badResponse,
    unknown,
};

const json::EnumCodec<CrashThrownKind> &crashThrownKindCodec();
const json::EnumCodec<HttpFailureCategory> &httpFailureCategoryCodec();

struct CrashThrown
{
    CrashThrownKind kind = CrashThrownKind::other;
    // "HttpException", "ApiException", "std::out_of_range", ...
    QString typeName;
    // The failure's own message: what() for most, the request and its cause for an HTTP failure
    // of category unknown ("GET https://host/path: FileSystemException: Cannot open file ...").
    QString message;
    // An HTTP failure's category, and the status of the answer it carries.
    std::optional<HttpFailureCategory> httpCategory;
    std::optional<int> responseStatus;
    // The inner error of an HTTP failure of category unknown, and whether it is a socket error.
    QString innerErrorType;
    bool innerSocketError = false;
    // A plugin's error code.
    QString code;

    bool operator==(const CrashThrown &) const = default;

    // The text form the filter reads: "HttpException [connection timeout]: 连接超时",
    // "ApiException: ...", "Bad state: ...", "PlatformException(code, message)",
    // "std::out_of_range: ...".
    QString toString() const;

    static CrashThrown objectStorageCancelled(const QString &message);
};

size_t qHash(const CrashThrown &record, size_t seed = 0) noexcept;

// Describes the exception; an empty pointer, or something that is no std::exception, gives kind
// `other` with the type name "unknown".
CrashThrown crashThrownFrom(std::exception_ptr error);

// Whether a transport cause names a failure of the socket itself (refused, reset, closed, host
// not found, network down), as the HTTP layer records it in TransportError::causeKind.
bool isSocketLevelCause(const QString &causeKind);

} // namespace velmo

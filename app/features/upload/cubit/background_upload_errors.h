#pragma once

// How the background upload names its failures: the stable codes kept in an entry's `error`, the
// tests behind them (looking through the storage client's and the HTTP client's wrapped causes),
// and which failures reach the crash reporter.

#include "shared/storage/import_source_cache.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace velmo {

// The source of a short video could not be fetched again.
class CloudBackupSourceUnavailable : public std::runtime_error
{
public:
    explicit CloudBackupSourceUnavailable(
        const QString &message = QStringLiteral("Cloud backup source unavailable"))
        : std::runtime_error(message.toStdString())
    {}
};

// A file the process may not open: access to the path was refused.
class PathAccessException : public FileSystemException
{
public:
    using FileSystemException::FileSystemException;
};

// A file operation that failed with the operating system's message (say "Permission denied").
class FileOperationException : public FileSystemException
{
public:
    FileOperationException(const QString &message, QString path, QString osMessage)
        : FileSystemException(message, std::move(path))
        , m_osMessage(std::move(osMessage))
    {}
    const QString &osMessage() const { return m_osMessage; }

private:
    QString m_osMessage;
};

namespace upload_errors {

inline constexpr char kPreferencePending[] = "CLOUD_SYNC_PREFERENCE_PENDING";
inline constexpr char kWifiPending[] = "CLOUD_SYNC_WIFI_PENDING";

// The error's text as the codes and breadcrumbs write it.
QString errorText(const std::exception_ptr &error);

bool isNetworkError(const std::exception_ptr &error);
bool isStaleMultipartUploadError(const std::exception_ptr &error);
bool isAuthError(const std::exception_ptr &error);
bool isFileAccessError(const std::exception_ptr &error);
// Whether the request was cancelled (a cancelled storage request or HTTP request).
bool isCancellation(const std::exception_ptr &error);

// The failure code of an error: "SOURCE_UNAVAILABLE", a remux code, "FILE_INACCESSIBLE",
// "UPLOAD_AUTH_REQUIRED", "UPLOAD_SESSION_EXPIRED", "UPLOAD_NETWORK_ERROR", else the error's text
// (its first 64 characters and "..." when longer).
QString uploadErrorCode(const std::exception_ptr &error);
// Whether a failed attempt is worth a crash report.
bool shouldReportToCrashReporter(const std::exception_ptr &error);

// The failure code behind a deferral prefix ("CLOUD_SYNC_WIFI_PENDING:UPLOAD_NETWORK_ERROR" gives
// "UPLOAD_NETWORK_ERROR"); any other text unchanged.
std::optional<QString> underlyingError(const std::optional<QString> &error);
bool isDeferredCode(const std::optional<QString> &error);
bool isWifiDeferredCode(const std::optional<QString> &error);

} // namespace upload_errors

} // namespace velmo

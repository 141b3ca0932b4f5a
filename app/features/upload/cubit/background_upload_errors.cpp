#include "features/upload/cubit/background_upload_errors.h"

#include "core/api_client/http_types.h"
#include "core/services/oss_service.h"
#include "core/services/video_upload_remux_service.h"

namespace velmo::upload_errors {

namespace {

// The answer of a test for one error: known, or "ask the wrapped cause".
enum class Verdict { yes, no, askInner };

std::exception_ptr innerOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OssClientException &storage) {
        return storage.underlying();
    } catch (...) {
        return nullptr;
    }
}

// Runs `test` on the error and its wrapped causes until one answers.
template<typename Test>
bool lookThrough(std::exception_ptr error, Test test)
{
    for (int depth = 0; error && depth < 16; ++depth) {
        const Verdict verdict = test(error);
        if (verdict == Verdict::yes)
            return true;
        if (verdict == Verdict::no)
            return false;
        error = innerOf(error);
    }
    return false;
}

bool hasStatus(const std::optional<int> &status, std::initializer_list<int> wanted)
{
    if (!status)
        return false;
    for (const int candidate : wanted) {
        if (*status == candidate)
            return true;
    }
    return false;
}

std::optional<int> storageStatus(const OssClientException &storage)
{
    if (storage.response())
        return storage.response()->statusCode;
    return std::nullopt;
}

Verdict networkVerdict(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OssClientException &) {
        return Verdict::askInner;
    } catch (const HttpException &http) {
        switch (http.kind()) {
        case TransportErrorKind::connectionTimeout:
        case TransportErrorKind::sendTimeout:
        case TransportErrorKind::receiveTimeout:
        case TransportErrorKind::badCertificate:
        case TransportErrorKind::connectionError:
            return Verdict::yes;
        case TransportErrorKind::badResponse:
        case TransportErrorKind::cancel:
            return Verdict::no;
        case TransportErrorKind::unknown:
            // The cause of an unknown failure: a socket or protocol error of the platform.
            return http.error().causeKind.contains(QStringLiteral("Socket")) ||
                           http.error().causeKind.contains(QStringLiteral("HttpException"))
                       ? Verdict::yes
                       : Verdict::no;
        }
        return Verdict::no;
    } catch (...) {
        return Verdict::no;
    }
}

Verdict staleVerdict(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &http) {
        return hasStatus(http.error().statusCode, {404}) ? Verdict::yes : Verdict::askInner;
    } catch (const OssClientException &storage) {
        return storage.kind() == OssErrorKind::notFound || hasStatus(storageStatus(storage), {404})
                   ? Verdict::yes
                   : Verdict::askInner;
    } catch (...) {
        const QString text = errorText(error);
        return text.contains(QStringLiteral("NoSuchUpload")) ||
                       text.contains(QStringLiteral("NoSuchKey")) ||
                       text.contains(QStringLiteral("status code of 404"))
                   ? Verdict::yes
                   : Verdict::no;
    }
}

Verdict authVerdict(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &http) {
        return hasStatus(http.error().statusCode, {401, 403}) ? Verdict::yes : Verdict::askInner;
    } catch (const OssClientException &storage) {
        return storage.kind() == OssErrorKind::accessDenied ||
                       hasStatus(storageStatus(storage), {401, 403})
                   ? Verdict::yes
                   : Verdict::askInner;
    } catch (...) {
        const QString text = errorText(error).toLower();
        return text.contains(QStringLiteral("status code of 401")) ||
                       text.contains(QStringLiteral("status code of 403"))
                   ? Verdict::yes
                   : Verdict::no;
    }
}

} // namespace

QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const VideoUploadRemuxException &remux) {
        return remux.text();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool isNetworkError(const std::exception_ptr &error)
{
    return lookThrough(error, networkVerdict);
}

bool isStaleMultipartUploadError(const std::exception_ptr &error)
{
    return lookThrough(error, staleVerdict);
}

bool isAuthError(const std::exception_ptr &error)
{
    return lookThrough(error, authVerdict);
}

bool isFileAccessError(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const PathAccessException &) {
        return true;
    } catch (const FileOperationException &file) {
        const QString message = file.osMessage().toLower();
        if (message.contains(QStringLiteral("operation not permitted")) ||
            message.contains(QStringLiteral("permission denied")) ||
            message.contains(QStringLiteral("no such file")))
            return true;
    } catch (...) {
    }
    const QString text = errorText(error).toLower();
    return text.contains(QStringLiteral("pathaccessexception")) ||
           text.contains(QStringLiteral("operation not permitted"));
}

bool isCancellation(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const OssClientException &storage) {
        return storage.kind() == OssErrorKind::requestCancelled;
    } catch (const HttpException &http) {
        return http.kind() == TransportErrorKind::cancel;
    } catch (...) {
        return false;
    }
}

QString uploadErrorCode(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudBackupSourceUnavailable &) {
        return QStringLiteral("SOURCE_UNAVAILABLE");
    } catch (const VideoUploadRemuxException &remux) {
        return remux.code();
    } catch (...) {
    }
    if (isFileAccessError(error))
        return QStringLiteral("FILE_INACCESSIBLE");
    if (isAuthError(error))
        return QStringLiteral("UPLOAD_AUTH_REQUIRED");
    if (isStaleMultipartUploadError(error))
        return QStringLiteral("UPLOAD_SESSION_EXPIRED");
    if (isNetworkError(error))
        return QStringLiteral("UPLOAD_NETWORK_ERROR");
    const QString text = errorText(error);
    if (text.size() <= 64)
        return text;
    return text.left(64) + QStringLiteral("...");
}

bool shouldReportToCrashReporter(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudBackupSourceUnavailable &) {
        return false;
    } catch (const VideoUploadRemuxException &remux) {
        if (remux.isExpectedClientMediaFailure())
            return false;
    } catch (...) {
    }
    if (isCancellation(error))
        return false;
    return !(isAuthError(error) || isStaleMultipartUploadError(error) || isFileAccessError(error) ||
             isNetworkError(error));
}

std::optional<QString> underlyingError(const std::optional<QString> &error)
{
    if (!error)
        return std::nullopt;
    for (const char *prefix : {kPreferencePending, kWifiPending}) {
        const QString withColon = QLatin1String(prefix) + QLatin1Char(':');
        if (error->startsWith(withColon))
            return error->mid(withColon.size());
    }
    return error;
}

bool isDeferredCode(const std::optional<QString> &error)
{
    if (!error)
        return false;
    for (const char *prefix : {kPreferencePending, kWifiPending}) {
        const QLatin1String code(prefix);
        if (*error == code || error->startsWith(code + QLatin1Char(':')))
            return true;
    }
    return false;
}

bool isWifiDeferredCode(const std::optional<QString> &error)
{
    if (!error)
        return false;
    const QLatin1String code(kWifiPending);
    return *error == code || error->startsWith(code + QLatin1Char(':'));
}

} // namespace velmo::upload_errors

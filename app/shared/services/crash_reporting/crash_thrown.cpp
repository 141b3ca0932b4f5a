#include "shared/services/crash_reporting/crash_thrown.h"

#include "core/api_client/api_exceptions.h"
#include "core/api_client/http_types.h"
#include "core/api_client/socket_exceptions.h"
#include "core/platform/platform_exception.h"
#include "core/utils/record_hash.h"

#include <QStringList>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUC__) || defined(__clang__)
#  include <cxxabi.h>
#endif

namespace velmo {

namespace {

QString typeNameOf(const std::type_info &type)
{
#if defined(__GNUC__) || defined(__clang__)
    int status = 0;
    const std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
    return QString::fromUtf8(type.name());
#else
    // "class std::out_of_range" on the Windows compiler.
    QString name = QString::fromUtf8(type.name());
    for (const QLatin1String prefix : {QLatin1String("class "), QLatin1String("struct ")}) {
        if (name.startsWith(prefix))
            return name.mid(prefix.size());
    }
    return name;
#endif
}

HttpFailureCategory categoryOf(TransportErrorKind kind)
{
    switch (kind) {
    case TransportErrorKind::cancel:
        return HttpFailureCategory::cancel;
    case TransportErrorKind::connectionTimeout:
        return HttpFailureCategory::connectionTimeout;
    case TransportErrorKind::sendTimeout:
        return HttpFailureCategory::sendTimeout;
    case TransportErrorKind::receiveTimeout:
        return HttpFailureCategory::receiveTimeout;
    case TransportErrorKind::connectionError:
        return HttpFailureCategory::connectionError;
    case TransportErrorKind::badCertificate:
        return HttpFailureCategory::badCertificate;
    case TransportErrorKind::badResponse:
        return HttpFailureCategory::badResponse;
    case TransportErrorKind::unknown:
        return HttpFailureCategory::unknown;
    }
    return HttpFailureCategory::unknown;
}

// The category as the text form writes it: "connection timeout".
QString categoryText(HttpFailureCategory category)
{
    switch (category) {
    case HttpFailureCategory::cancel:
        return QStringLiteral("request cancelled");
    case HttpFailureCategory::connectionTimeout:
        return QStringLiteral("connection timeout");
    case HttpFailureCategory::sendTimeout:
        return QStringLiteral("send timeout");
    case HttpFailureCategory::receiveTimeout:
        return QStringLiteral("receive timeout");
    case HttpFailureCategory::connectionError:
        return QStringLiteral("connection error");
    case HttpFailureCategory::badCertificate:
        return QStringLiteral("bad certificate");
    case HttpFailureCategory::badResponse:
        return QStringLiteral("bad response");
    case HttpFailureCategory::unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

CrashThrown fromHttpException(const HttpException &error)
{
    CrashThrown thrown;
    thrown.kind = CrashThrownKind::httpError;
    thrown.typeName = QStringLiteral("HttpException");
    thrown.httpCategory = categoryOf(error.kind());
    thrown.responseStatus = error.error().statusCode;
    if (error.kind() == TransportErrorKind::unknown) {
        // The request and the cause rather than the user-facing text, which names every
        // unknown failure a network failure.
        thrown.message = transportEndpoint(error.error()) + QStringLiteral(": ") +
                         transportUnknownDetail(error.error());
        thrown.innerErrorType = error.error().causeKind;
        thrown.innerSocketError = isSocketLevelCause(error.error().causeKind);
    } else {
        thrown.message = QString::fromUtf8(error.what());
    }
    return thrown;
}

CrashThrown fromMessage(CrashThrownKind kind, const char *typeName, const QString &message)
{
    CrashThrown thrown;
    thrown.kind = kind;
    thrown.typeName = QLatin1String(typeName);
    thrown.message = message;
    return thrown;
}

} // namespace

const json::EnumCodec<CrashThrownKind> &crashThrownKindCodec()
{
    static const json::EnumCodec<CrashThrownKind> codec(
        "CrashThrownKind",
        {
            {CrashThrownKind::httpError, "httpError", "httpError"},
            {CrashThrownKind::apiError, "apiError", "apiError"},
            {CrashThrownKind::socketError, "socketError", "socketError"},
            {CrashThrownKind::tlsHandshakeError, "tlsHandshakeError", "tlsHandshakeError"},
            {CrashThrownKind::platformError, "platformError", "platformError"},
            {CrashThrownKind::stateError, "stateError", "stateError"},
            {CrashThrownKind::objectStorageCancelled, "objectStorageCancelled",
             "objectStorageCancelled"},
            {CrashThrownKind::other, "other", "other"},
        });
    return codec;
}

const json::EnumCodec<HttpFailureCategory> &httpFailureCategoryCodec()
{
    static const json::EnumCodec<HttpFailureCategory> codec(
        "HttpFailureCategory",
        {
            {HttpFailureCategory::cancel, "cancel", "cancel"},
            {HttpFailureCategory::connectionTimeout, "connectionTimeout", "connectionTimeout"},
            {HttpFailureCategory::sendTimeout, "sendTimeout", "sendTimeout"},
            {HttpFailureCategory::receiveTimeout, "receiveTimeout", "receiveTimeout"},
            {HttpFailureCategory::connectionError, "connectionError", "connectionError"},
            {HttpFailureCategory::badCertificate, "badCertificate", "badCertificate"},
            {HttpFailureCategory::badResponse, "badResponse", "badResponse"},
            {HttpFailureCategory::unknown, "unknown", "unknown"},
        });
    return codec;
}

QString CrashThrown::toString() const
{
    switch (kind) {
    case CrashThrownKind::httpError: {
        return typeName + QStringLiteral(" [") +
               categoryText(httpCategory.value_or(HttpFailureCategory::unknown)) +
               QStringLiteral("]: ") + message;
    }
    case CrashThrownKind::apiError:
        return QStringLiteral("ApiException: ") + message;
    case CrashThrownKind::stateError:
        return QStringLiteral("Bad state: ") + message;
    case CrashThrownKind::platformError:
        return QStringLiteral("PlatformException(") + code + QStringLiteral(", ") + message +
               QLatin1Char(')');
    case CrashThrownKind::socketError:
    case CrashThrownKind::tlsHandshakeError:
    case CrashThrownKind::objectStorageCancelled:
    case CrashThrownKind::other:
        break;
    }
    return message.isEmpty() ? typeName : typeName + QStringLiteral(": ") + message;
}

CrashThrown CrashThrown::objectStorageCancelled(const QString &message)
{
    return fromMessage(CrashThrownKind::objectStorageCancelled, "ObjectStorageCancelledException",
                       message);
}

VELMO_RECORD_HASH(CrashThrown)

CrashThrown crashThrownFrom(std::exception_ptr error)
{
    if (!error)
        return fromMessage(CrashThrownKind::other, "unknown", QString());
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &thrown) {
        return fromHttpException(thrown);
    } catch (const ApiException &thrown) {
        return fromMessage(CrashThrownKind::apiError, "ApiException", thrown.message());
    } catch (const BadStateException &thrown) {
        return fromMessage(CrashThrownKind::stateError, "BadStateException", thrown.message());
    } catch (const SocketException &thrown) {
        return fromMessage(CrashThrownKind::socketError, "SocketException", thrown.message());
    } catch (const TlsHandshakeException &thrown) {
        return fromMessage(CrashThrownKind::tlsHandshakeError, "TlsHandshakeException",
                           thrown.message());
    } catch (const PlatformException &thrown) {
        CrashThrown described =
            fromMessage(CrashThrownKind::platformError, "PlatformException", thrown.message());
        described.code = thrown.code();
        return described;
    } catch (const MessageException &thrown) {
        // Without the prefix of its text form, which the type name stands for.
        CrashThrown described;
        described.typeName = typeNameOf(typeid(thrown));
        described.message = thrown.message();
        return described;
    } catch (const std::exception &thrown) {
        CrashThrown described;
        described.typeName = typeNameOf(typeid(thrown));
        described.message = QString::fromUtf8(thrown.what());
        return described;
    } catch (...) {
        return fromMessage(CrashThrownKind::other, "unknown", QString());
    }
}

bool isSocketLevelCause(const QString &causeKind)
{
    // The names QNetworkReply gives the failures of the connection itself, and the socket
    // exception's own.
    static const QStringList kSocketCauses = {
        QStringLiteral("ConnectionRefusedError"),    QStringLiteral("RemoteHostClosedError"),
        QStringLiteral("HostNotFoundError"),         QStringLiteral("TemporaryNetworkFailureError"),
        QStringLiteral("NetworkSessionFailedError"), QStringLiteral("UnknownNetworkError"),
        QStringLiteral("SocketException"),
    };
    return kSocketCauses.contains(causeKind);
}

} // namespace velmo

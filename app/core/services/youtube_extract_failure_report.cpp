#include "core/services/youtube_extract_failure_report.h"

#include "core/api_client/http_types.h"
#include "core/async/time_limit.h"
#include "core/services/youtube_client_errors.h"
#include "core/services/youtube_request_diagnostics.h"

namespace velmo {

namespace {

constexpr qsizetype kMaxMessageLength = 300;

QString typeName(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const YoutubeRequestLimitException &) {
        return QStringLiteral("YoutubeRequestLimitException");
    } catch (const RequestLimitExceededException &) {
        return QStringLiteral("RequestLimitExceededException");
    } catch (const VideoRequiresPurchaseException &) {
        return QStringLiteral("VideoRequiresPurchaseException");
    } catch (const VideoUnavailableException &) {
        return QStringLiteral("VideoUnavailableException");
    } catch (const VideoUnplayableException &) {
        return QStringLiteral("VideoUnplayableException");
    } catch (const FatalFailureException &) {
        return QStringLiteral("FatalFailureException");
    } catch (const YoutubeClientClosedException &) {
        return QStringLiteral("YoutubeClientClosedException");
    } catch (const YoutubeExplodeException &) {
        return QStringLiteral("YoutubeExplodeException");
    } catch (const TimeoutError &) {
        return QStringLiteral("TimeoutError");
    } catch (const HttpException &) {
        return QStringLiteral("HttpException");
    } catch (const std::exception &) {
        return QStringLiteral("Exception");
    } catch (...) {
    }
    return QStringLiteral("Unknown");
}

} // namespace

QString youtubeFailureType(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const RequestLimitExceededException &) {
        return QStringLiteral("RequestLimitExceededException");
    } catch (...) {
    }
    return typeName(error);
}

QString youtubeClassifyGenericError(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("other:none");
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError &) {
        return QStringLiteral("timeout");
    } catch (const HttpException &http) {
        switch (http.kind()) {
        case TransportErrorKind::connectionTimeout:
        case TransportErrorKind::sendTimeout:
        case TransportErrorKind::receiveTimeout:
            return QStringLiteral("timeout");
        case TransportErrorKind::connectionError: {
            const QString text =
                (http.error().message + QLatin1Char(' ') + http.error().causeText).toLower();
            if (text.contains(QLatin1String("timed out")) ||
                text.contains(QLatin1String("timeout")))
                return QStringLiteral("timeout");
            return QStringLiteral("socket:na");
        }
        case TransportErrorKind::badResponse:
            return QStringLiteral("http");
        default:
            break;
        }
    } catch (...) {
    }
    return QStringLiteral("other:") + typeName(error);
}

json::Object
youtubeExtractFailureProperties(const YoutubeExtractFailure &failure,
                                const std::function<QString(const QString &)> &sanitize)
{
    int timeouts = 0;
    int empties = 0;
    for (const QString &outcome : failure.outcomes) {
        if (outcome.contains(QLatin1String(":timeout")))
            ++timeouts;
        if (outcome.endsWith(QLatin1String(":empty")))
            ++empties;
    }
    QString message = sanitize ? sanitize(youtubeErrorMessage(failure.lastError))
                               : youtubeErrorMessage(failure.lastError);
    if (message.size() > kMaxMessageLength)
        message = message.left(kMaxMessageLength) + QStringLiteral("…");

    json::Object properties;
    properties.insert_or_assign("video_id", failure.videoId.toStdString());
    properties.insert_or_assign("operation", failure.operation.toStdString());
    properties.insert_or_assign("clients_tried", failure.outcomes.size());
    properties.insert_or_assign("client_outcomes",
                                failure.outcomes.join(QLatin1Char(';')).toStdString());
    properties.insert_or_assign("timeout_count", timeouts);
    properties.insert_or_assign("empty_count", empties);
    properties.insert_or_assign("proxy_enabled", failure.proxyEnabled);
    properties.insert_or_assign("proxy_source", failure.proxySource.toStdString());
    properties.insert_or_assign("last_error_type",
                                youtubeFailureType(failure.lastError).toStdString());
    if (failure.lastError) {
        const json::Object details = youtubeRequestFailureDetails(failure.lastError);
        for (const char *key : {"http_status", "request_kind", "block_reason"}) {
            if (const auto *value = details.if_contains(key))
                properties.insert_or_assign(key, *value);
        }
    }
    properties.insert_or_assign("last_error_message", message.toStdString());
    return properties;
}

} // namespace velmo

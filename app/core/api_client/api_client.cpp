#include "core/api_client/api_client.h"

#include "core/api_client/api_client_log.h"
#include "core/api_client/error_body.h"
#include "core/config/constant.h"
#include "core/logging/log.h"
#include "core/scope/root_binding.h"

namespace velmo {

namespace api_client_detail {

namespace {

ApiFailureReason reasonFor(const TransportError &error)
{
    switch (error.kind) {
    case TransportErrorKind::badResponse:
        if (error.statusCode == 401 || error.statusCode == 403)
            return ApiFailureReason::unauthorized;
        if (!error.statusCode || *error.statusCode < 500)
            return ApiFailureReason::serverRejected;
        return ApiFailureReason::serverError;
    case TransportErrorKind::cancel:
        return ApiFailureReason::unknown;
    default:
        return ApiFailureReason::networkUnreachable;
    }
}

void logTransportFailure(const TransportError &error)
{
    if (error.kind == TransportErrorKind::badResponse) {
        const std::optional<QString> extracted =
            error_body::messageFromAnswer(error.responseHeaders, error.responseBody);
        qCWarning(lcApiClientErrors).noquote()
            << QStringLiteral("badResponse: ") + QString::fromLatin1(error.method) +
                   QLatin1Char(' ') + error.url.toString() + QStringLiteral(" statusCode=") +
                   QString::number(error.statusCode.value_or(0)) + QStringLiteral(", dataType=") +
                   error_body::bodyKind(error.responseHeaders, error.responseBody) +
                   QStringLiteral(", message=") + extracted.value_or(QStringLiteral("null"));
    } else if (error.kind == TransportErrorKind::unknown) {
        qCWarning(lcApiClientErrors).noquote()
            << QStringLiteral("unknown error: ") + transportEndpoint(error) +
                   QStringLiteral(", detail=") + transportUnknownDetail(error)
            << QStringLiteral("cause:") << error.causeKind;
    }
}

} // namespace

ApiFailure failureFromTransport(const TransportError &error, FailureStyle style)
{
    logTransportFailure(error);
    const QString message = transportFailureMessage(error);
    ApiFailure failure;
    failure.reason = reasonFor(error);
    if (error.kind == TransportErrorKind::badResponse) {
        failure.statusCode = error.statusCode;
        failure.code = error_body::apiErrorCode(error.responseBody);
    }
    if (style == FailureStyle::post) {
        qCWarning(lcApiClientPost).noquote()
            << QStringLiteral("[") + transportErrorKindName(error.kind) + QStringLiteral("] ") +
                   transportEndpoint(error) + QStringLiteral(": ") + message;
        if (error.kind == TransportErrorKind::badResponse) {
            failure.message =
                QString::number(error.statusCode.value_or(0)) + QLatin1Char(':') + message;
            return failure;
        }
    }
    failure.message = message;
    return failure;
}

ApiFailure failureFromException(const std::exception &error)
{
    ApiFailure failure;
    failure.reason = ApiFailureReason::unknown;
    failure.message = api_text::unknownErrorWith(exceptionText(error));
    return failure;
}

ApiFailure failureFromUnknownException()
{
    ApiFailure failure;
    failure.reason = ApiFailureReason::unknown;
    failure.message = api_text::unknownErrorWith(QStringLiteral("unknown error"));
    return failure;
}

void logWorkerStart(const QString &label)
{
    qCDebug(lcApiClient).noquote() << QStringLiteral("worker: ") + label;
}

json::Value decodeJsonBody(const QByteArray &body, bool lenientUtf8)
{
    if (body.isEmpty())
        throw json::FormatError("The answer has no body");
    if (lenientUtf8)
        return json::parse(QString::fromUtf8(body).toUtf8());
    // Strict: the JSON parser rejects malformed UTF-8 itself.
    return json::parse(body);
}

QCoro::Task<BodyOutcome> fetchBody(std::shared_ptr<ApiHttpClient> http, HttpRequest request,
                                   FailureStyle style)
{
    BodyOutcome outcome;
    try {
        HttpResponse response = co_await http->send(std::move(request));
        outcome.body = std::move(response.body);
    } catch (const HttpException &error) {
        outcome.failure = failureFromTransport(error.error(), style);
    } catch (const std::exception &error) {
        outcome.failure = failureFromException(error);
    }
    co_return outcome;
}

QCoro::Task<EnvelopeOutcome> fetchEnvelope(std::shared_ptr<ApiHttpClient> http, HttpRequest request,
                                           bool lenientUtf8, FailureStyle style)
{
    BodyOutcome body = co_await fetchBody(std::move(http), std::move(request), style);
    EnvelopeOutcome outcome;
    if (body.failure) {
        outcome.failure = std::move(body.failure);
        co_return outcome;
    }
    try {
        outcome.envelope = decodeJsonBody(body.body, lenientUtf8);
    } catch (const std::exception &error) {
        outcome.failure = failureFromException(error);
    }
    co_return outcome;
}

} // namespace api_client_detail

ApiClientSettings ApiClientSettings::fromConstants()
{
    ApiClientSettings settings;
    settings.baseUrl = QUrl(Constant::apiUrl());
    try {
        settings.appVersion = Constant::version();
    } catch (const std::exception &) {
        // The environment file is not loaded yet: the version's default stands.
    }
    return settings;
}

ApiClient::ApiClient(ApiClientSettings settings)
    : m_http(ApiHttpClient::create(std::move(settings)))
{}

ApiClient::~ApiClient()
{
    m_http->shutdown();
}

ApiClient &ApiClient::instance()
{
    return RootBinding<ApiClient>::get("ApiClient::instance()");
}

HttpRequest ApiClient::makeRequest(QByteArray method, const QString &path, QueryParameters query,
                                   std::optional<CancelToken> cancelToken)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = path;
    request.query = std::move(query);
    request.cancelToken = std::move(cancelToken);
    return request;
}

SseMessageStream ApiClient::sse(const QString &path, std::optional<CancelToken> cancelToken,
                                json::Object body) const
{
    return SseMessageStream(m_http, path, std::move(cancelToken), std::move(body));
}

SseRawStream ApiClient::sseRaw(const QString &path, SseRawOptions options) const
{
    return SseRawStream(m_http, path, std::move(options));
}

} // namespace velmo

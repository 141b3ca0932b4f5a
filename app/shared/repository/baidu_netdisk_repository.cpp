#include "shared/repository/baidu_netdisk_repository.h"

#include "core/platform/platform_call_exception.h"
#include "shared/models/data_format_exception.h"
#include "shared/repository/repository_log.h"
#include "shared/repository/repository_parse.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace baidu_netdisk_detail {

// What an operation needs once it waits: nothing of the repository object itself.
struct Context
{
    ApiClient *api = nullptr;
    CrashEventSink *failureEvents = nullptr;
    BaiduNetdiskRepository::AuthorizationOpener openAuthorization;
    QString prefix;

    QString path(QStringView suffix) const { return prefix + suffix; }
};

const QString kPlaybackTranscodingFallback = QStringLiteral("百度未返回转码流，改用原片播放");
const QString kTranscriptionTimeout = QStringLiteral("百度转录流转码超时，请稍后重试");

void logLine(const QString &line)
{
    qCInfo(lcBaiduNetdiskRepository).noquote() << line;
}

void logFailure(const QString &line)
{
    qCWarning(lcBaiduNetdiskRepository).noquote() << line;
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MessageException &known) {
        return known.toString();
    } catch (const BaiduNetdiskFailure &known) {
        return known.toString();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

template<typename T>
T requireData(BaiduNetdiskStage stage, const ApiResult<T> &result)
{
    if (const ApiFailure *failure = result.failureValue())
        throw BaiduNetdiskFailure(stage, BaiduNetdiskFailureKind::api, failure->reason,
                                  failure->statusCode);
    return result.data();
}

// Runs one step; any error is mapped to the step's failure, reported and raised.
template<typename T>
QCoro::Task<T> runStep(CrashEventSink *failureEvents, BaiduNetdiskStage stage,
                       QCoro::Task<T> action)
{
    std::exception_ptr error;
    try {
        co_return co_await std::move(action);
    } catch (...) {
        error = std::current_exception();
    }
    const BaiduNetdiskFailure failure = BaiduNetdiskFailure::from(stage, error);
    reportBaiduNetdiskFailure(*failureEvents, failure);
    throw failure;
}

BaiduNetdiskAuthStatus parseAuthStatus(const json::Value &data)
{
    const json::Value *authorized =
        data.is_object() ? data.get_object().if_contains("authorized") : nullptr;
    if (!authorized || !(authorized->is_bool() || authorized->is_null()))
        throw DataFormatException(QStringLiteral("invalid_authorized_status"));
    return BaiduNetdiskAuthStatus::fromJson(data);
}

QCoro::Task<BaiduNetdiskAuthStatus> authStatusAction(Context context)
{
    const ApiResult<BaiduNetdiskAuthStatus> result =
        co_await context.api->get<BaiduNetdiskAuthStatus>(context.path(u"/auth-status"),
                                                          &parseAuthStatus);
    co_return requireData(BaiduNetdiskStage::authStatus, result);
}

QCoro::Task<BaiduNetdiskAuthStatus> readAuthStatus(Context context)
{
    CrashEventSink *events = context.failureEvents;
    co_return co_await runStep(events, BaiduNetdiskStage::authStatus,
                               authStatusAction(std::move(context)));
}

QCoro::Task<std::optional<BaiduNetdiskAuthStatus>> fetchAuthStatus(Context context)
{
    try {
        co_return co_await readAuthStatus(std::move(context));
    } catch (const BaiduNetdiskFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QString> authUrlAction(Context context)
{
    const ApiResult<json::Object> result = co_await context.api->get<json::Object>(
        QStringLiteral("/config/baidu-netdisk-auth-uri"), parse::rawObject());
    const json::Object data = requireData(BaiduNetdiskStage::authUrl, result);
    const json::Value *uri = data.if_contains("authUri");
    if (!uri || !uri->is_string() || uri->get_string().empty())
        throw DataFormatException(QStringLiteral("missing_auth_url"));
    co_return json::toQString(uri->get_string());
}

QCoro::Task<QString> codeAction(BaiduNetdiskRepository::AuthorizationOpener open, QString page)
{
    const QString address = co_await open(std::move(page));
    const QUrlQuery query{QUrl(address)};
    if (query.hasQueryItem(QStringLiteral("error")))
        throw PlatformCallException(QStringLiteral("OAUTH_REJECTED"));
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (!code.isEmpty())
        co_return code;
    throw PlatformCallException(QStringLiteral("MISSING_CODE"));
}

QCoro::Task<bool> tokenAction(Context context, QString code)
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"code", json::toValue(code)}});
    const ApiResult<json::Object> result = co_await context.api->post<json::Object>(
        context.path(u"/token"), parse::rawObject(), std::move(options));
    const json::Object data = requireData(BaiduNetdiskStage::token, result);
    const json::Value *success = data.if_contains("success");
    if (success && success->is_bool() && success->get_bool())
        co_return true;
    throw DataFormatException(QStringLiteral("token_exchange_unsuccessful"));
}

QCoro::Task<bool> authorize(Context context)
{
    CrashEventSink *events = context.failureEvents;
    const QString page =
        co_await runStep(events, BaiduNetdiskStage::authUrl, authUrlAction(context));
    std::optional<QString> code;
    try {
        code = co_await runStep(events, BaiduNetdiskStage::oauth,
                                codeAction(context.openAuthorization, page));
    } catch (const BaiduNetdiskFailure &failure) {
        if (failure.kind() != BaiduNetdiskFailureKind::oauthRejected &&
            failure.kind() != BaiduNetdiskFailureKind::missingCode)
            throw;
    }
    if (!code)
        co_return false;
    co_return co_await runStep(events, BaiduNetdiskStage::token,
                               tokenAction(std::move(context), *code));
}

QCoro::Task<std::optional<BaiduNetdiskAuthStatus>> ensureAuthorizedStatus(Context context)
{
    const BaiduNetdiskAuthStatus status = co_await readAuthStatus(context);
    if (status.authorized)
        co_return status;
    if (!co_await authorize(context))
        co_return std::nullopt;
    const std::optional<BaiduNetdiskAuthStatus> again = co_await fetchAuthStatus(context);
    if (again)
        co_return again;
    BaiduNetdiskAuthStatus linked;
    linked.authorized = true;
    co_return linked;
}

QCoro::Task<QList<BaiduNetdiskFile>> filesAction(Context context, std::optional<QString> dir,
                                                 qint64 start)
{
    GetOptions options;
    options.queryParameters["onlyAudio"] = "false";
    if (dir)
        options.queryParameters["dir"] = json::fromQString(*dir);
    if (start > 0)
        options.queryParameters["start"] = start;
    const ApiResult<QList<BaiduNetdiskFile>> result =
        co_await context.api->get<QList<BaiduNetdiskFile>>(
            context.path(u"/files"), parse::list<BaiduNetdiskFile>(), std::move(options));
    co_return requireData(BaiduNetdiskStage::files, result);
}

QCoro::Task<BaiduNetdiskPlaybackStream> playbackStream(Context context, qint64 fsId)
{
    constexpr int attempts = 2;
    for (int attempt = 1;; ++attempt) {
        PostOptions options;
        options.data = repository_parse::jsonBody(json::Object{{"fsId", fsId}});
        ApiResult<BaiduNetdiskPlaybackStream> result =
            co_await context.api->post<BaiduNetdiskPlaybackStream>(
                context.path(u"/playback-stream"), &BaiduNetdiskPlaybackStream::fromJson,
                std::move(options));
        if (result.isSuccess())
            co_return result.data();
        const QString message = result.failure().message.isEmpty()
                                    ? QStringLiteral("获取百度播放流失败")
                                    : result.failure().message;
        if (!BaiduNetdiskRepository::isTranscodingError(message))
            throw PlainException(message);
        if (attempt >= attempts)
            throw PlainException(kPlaybackTranscodingFallback);
        logLine(QStringLiteral("百度播放流正在转码，等待 1s 后重试 (") + QString::number(attempt) +
                QLatin1Char('/') + QString::number(attempts) + QLatin1Char(')'));
        co_await sleepFor(context.api->clock(), BaiduNetdiskRepository::kPlaybackRetryDelay);
    }
}

void logTranscriptionWait(int retryDelaySeconds, int attempt, int maxRetries)
{
    logLine(QStringLiteral("百度转录流正在转码中，等待 ") + QString::number(retryDelaySeconds) +
            QStringLiteral("s 后重试 (") + QString::number(attempt) + QLatin1Char('/') +
            QString::number(maxRetries) + QLatin1Char(')'));
}

QCoro::Task<BaiduNetdiskTranscriptionStreamResponse>
transcriptionStream(Context context, qint64 fsId, bool forceVideo, int maxRetries,
                    int retryDelaySeconds)
{
    if (maxRetries <= 0)
        throw PlainException(QStringLiteral("获取百度转录流失败：超过最大重试次数"));
    for (int attempt = 1; attempt <= maxRetries; ++attempt) {
        const bool last = attempt == maxRetries;
        std::exception_ptr error;
        try {
            json::Object body{{"fsId", fsId}};
            if (forceVideo)
                body["forceVideo"] = true;
            PostOptions options;
            options.data = repository_parse::jsonBody(std::move(body));
            const ApiResult<BaiduNetdiskTranscriptionStreamResponse> result =
                co_await context.api->post<BaiduNetdiskTranscriptionStreamResponse>(
                    context.path(u"/transcription-stream"),
                    &BaiduNetdiskTranscriptionStreamResponse::fromJson, std::move(options));
            if (const ApiFailure *failure = result.failureValue()) {
                if (!BaiduNetdiskRepository::isTranscodingError(failure->message))
                    throw PlainException(failure->message);
                if (last)
                    throw PlainException(kTranscriptionTimeout);
            } else {
                if (result.data().m3u8.isEmpty())
                    throw PlainException(QStringLiteral("获取百度转录流失败：M3U8 内容为空"));
                co_return result.data();
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            const QString text = errorText(error);
            if (!BaiduNetdiskRepository::isTranscodingError(text)) {
                logFailure(QStringLiteral("获取百度转录流失败: ") + text);
                std::rethrow_exception(error);
            }
            if (last)
                throw PlainException(kTranscriptionTimeout);
        }
        logTranscriptionWait(retryDelaySeconds, attempt, maxRetries);
        co_await sleepFor(context.api->clock(), std::chrono::seconds(retryDelaySeconds));
    }
    throw PlainException(kTranscriptionTimeout);
}

QCoro::Task<bool> logout(Context context)
{
    std::exception_ptr error;
    try {
        const ApiResult<json::Object> result =
            co_await context.api->post<json::Object>(context.path(u"/logout"), parse::rawObject());
        if (result.isFailure())
            co_return false;
        const json::Value *success = result.data().if_contains("success");
        co_return success && success->is_bool() && success->get_bool();
    } catch (...) {
        error = std::current_exception();
    }
    logFailure(QStringLiteral("退出授权失败: ") + errorText(error));
    co_return false;
}

QCoro::Task<QString> openWith(WebAuthentication *facility, QString page)
{
    const QUrl callback = co_await facility->authenticate(
        QUrl(page), QLatin1String(BaiduNetdiskRepository::kCallbackScheme));
    co_return callback.toString(QUrl::FullyEncoded);
}

} // namespace baidu_netdisk_detail

using namespace baidu_netdisk_detail;

QString nameOf(BaiduNetdiskStage stage)
{
    switch (stage) {
    case BaiduNetdiskStage::authStatus:
        return QStringLiteral("authStatus");
    case BaiduNetdiskStage::authUrl:
        return QStringLiteral("authUrl");
    case BaiduNetdiskStage::oauth:
        return QStringLiteral("oauth");
    case BaiduNetdiskStage::token:
        return QStringLiteral("token");
    case BaiduNetdiskStage::files:
        return QStringLiteral("files");
    }
    return QString();
}

QString nameOf(BaiduNetdiskFailureKind kind)
{
    switch (kind) {
    case BaiduNetdiskFailureKind::api:
        return QStringLiteral("api");
    case BaiduNetdiskFailureKind::invalidResponse:
        return QStringLiteral("invalidResponse");
    case BaiduNetdiskFailureKind::cancelled:
        return QStringLiteral("cancelled");
    case BaiduNetdiskFailureKind::oauthRejected:
        return QStringLiteral("oauthRejected");
    case BaiduNetdiskFailureKind::missingCode:
        return QStringLiteral("missingCode");
    case BaiduNetdiskFailureKind::webviewUnavailable:
        return QStringLiteral("webviewUnavailable");
    case BaiduNetdiskFailureKind::platform:
        return QStringLiteral("platform");
    case BaiduNetdiskFailureKind::unexpected:
        return QStringLiteral("unexpected");
    }
    return QString();
}

QString nameOf(ApiFailureReason reason)
{
    return toString(reason).section(QLatin1Char('.'), 1);
}

BaiduNetdiskFailure::BaiduNetdiskFailure(BaiduNetdiskStage stage, BaiduNetdiskFailureKind kind,
                                         std::optional<ApiFailureReason> apiReason,
                                         std::optional<int> statusCode)
    : m_stage(stage)
    , m_kind(kind)
    , m_apiReason(apiReason)
    , m_statusCode(statusCode)
    , m_what(toString().toUtf8())
{}

QString BaiduNetdiskFailure::toString() const
{
    return QStringLiteral("BaiduNetdiskFailure(") + nameOf(m_stage) + QStringLiteral(", ") +
           nameOf(m_kind) + QLatin1Char(')');
}

BaiduNetdiskFailure BaiduNetdiskFailure::from(BaiduNetdiskStage stage, std::exception_ptr error)
{
    using Kind = BaiduNetdiskFailureKind;
    const auto failure = [stage](Kind kind) { return BaiduNetdiskFailure(stage, kind); };
    try {
        std::rethrow_exception(error);
    } catch (const BaiduNetdiskFailure &known) {
        return known;
    } catch (const PlatformCallException &platform) {
        if (platform.code() == QLatin1String("CANCELED"))
            return failure(Kind::cancelled);
        if (platform.code() == QLatin1String("MISSING_CODE"))
            return failure(Kind::missingCode);
        if (platform.code() == QLatin1String("OAUTH_REJECTED"))
            return failure(Kind::oauthRejected);
        return failure(Kind::platform);
    } catch (const BadStateException &badState) {
        if (badState.message() == QLatin1String("Webview is not available"))
            return failure(Kind::webviewUnavailable);
        return failure(Kind::unexpected);
    } catch (const DataFormatException &) {
        return failure(Kind::invalidResponse);
    } catch (const json::TypeError &) {
        return failure(Kind::invalidResponse);
    } catch (...) {
        return failure(Kind::unexpected);
    }
}

void reportBaiduNetdiskFailure(CrashEventSink &sink, const BaiduNetdiskFailure &failure)
{
    try {
        CrashEventReport report;
        report.message = QStringLiteral("baidu_netdisk_initialization_failed");
        report.level = failure.kind() == BaiduNetdiskFailureKind::cancelled
                           ? QStringLiteral("info")
                           : QStringLiteral("warning");
        report.tags.insert(QStringLiteral("stage"), nameOf(failure.stage()));
        report.tags.insert(QStringLiteral("error_kind"), nameOf(failure.kind()));
        if (failure.apiReason())
            report.tags.insert(QStringLiteral("api_reason"), nameOf(*failure.apiReason()));
        if (failure.statusCode())
            report.tags.insert(QStringLiteral("http_status"),
                               QString::number(*failure.statusCode()));
        report.error = std::make_exception_ptr(failure);
        sink.reportCrashEvent(std::move(report));
    } catch (...) {
        // Reporting never disturbs the caller's own error handling.
    }
}

BaiduNetdiskTranscriptionStreamResponse
BaiduNetdiskTranscriptionStreamResponse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskTranscriptionStreamResponse");
    BaiduNetdiskTranscriptionStreamResponse response;
    const json::Value *type =
        value.is_object() ? value.get_object().if_contains("streamType") : nullptr;
    if (type && type->is_string() && type->get_string() == "audio_hls") {
        response.streamType = BaiduNetdiskTranscriptionStreamType::audioHls;
    } else if (type && type->is_string() && type->get_string() == "video_hls") {
        response.streamType = BaiduNetdiskTranscriptionStreamType::videoHls;
    } else {
        const QString shown = !type || type->is_null() ? QStringLiteral("null")
                              : type->is_string()      ? json::toQString(type->get_string())
                                                       : QString::fromUtf8(json::toText(*type));
        throw PlainException(QStringLiteral("未知百度转录流类型: ") + shown);
    }
    response.m3u8 = in.optional<QString>("m3u8").value_or(QString());
    response.fallbackReason = in.optional<QString>("fallbackReason");
    return response;
}

BaiduNetdiskRepository::BaiduNetdiskRepository(ApiClient &client, CrashEventSink &failureEvents,
                                               AuthorizationOpener openAuthorization)
    : Repository(QStringLiteral("/baidu-netdisk"), client)
    , m_failureEvents(&failureEvents)
    , m_openAuthorization(std::move(openAuthorization))
{}

BaiduNetdiskRepository::AuthorizationOpener
BaiduNetdiskRepository::openerFor(WebAuthentication &facility)
{
    return [facility = &facility](QString page) { return openWith(facility, std::move(page)); };
}

bool BaiduNetdiskRepository::isTranscodingError(const QString &message)
{
    for (const char *marker : {"转码", "AUDIO_TRANSCODING", "VIDEO_TRANSCODING", "31341"}) {
        if (message.contains(QString::fromUtf8(marker)))
            return true;
    }
    return false;
}

namespace {

Context contextOf(const BaiduNetdiskRepository &repository, CrashEventSink *events,
                  const BaiduNetdiskRepository::AuthorizationOpener &opener)
{
    return Context{&repository.client(), events, opener, repository.prefix()};
}

} // namespace

QCoro::Task<BaiduNetdiskAuthStatus> BaiduNetdiskRepository::readAuthStatus() const
{
    return baidu_netdisk_detail::readAuthStatus(
        contextOf(*this, m_failureEvents, m_openAuthorization));
}

QCoro::Task<std::optional<BaiduNetdiskAuthStatus>> BaiduNetdiskRepository::fetchAuthStatus() const
{
    return baidu_netdisk_detail::fetchAuthStatus(
        contextOf(*this, m_failureEvents, m_openAuthorization));
}

QCoro::Task<std::optional<qint64>> BaiduNetdiskRepository::fetchVipType() const
{
    const std::optional<BaiduNetdiskAuthStatus> status =
        co_await baidu_netdisk_detail::fetchAuthStatus(
            contextOf(*this, m_failureEvents, m_openAuthorization));
    co_return status ? status->vipType : std::nullopt;
}

QCoro::Task<std::optional<BaiduNetdiskAuthStatus>>
BaiduNetdiskRepository::ensureAuthorizedStatus() const
{
    return baidu_netdisk_detail::ensureAuthorizedStatus(
        contextOf(*this, m_failureEvents, m_openAuthorization));
}

QCoro::Task<bool> BaiduNetdiskRepository::authorize() const
{
    return baidu_netdisk_detail::authorize(contextOf(*this, m_failureEvents, m_openAuthorization));
}

QCoro::Task<QList<BaiduNetdiskFile>> BaiduNetdiskRepository::getFiles(std::optional<QString> dir,
                                                                      qint64 start) const
{
    return runStep(
        m_failureEvents, BaiduNetdiskStage::files,
        filesAction(contextOf(*this, m_failureEvents, m_openAuthorization), std::move(dir), start));
}

QCoro::Task<BaiduNetdiskPlaybackStream> BaiduNetdiskRepository::getPlaybackStream(qint64 fsId) const
{
    return playbackStream(contextOf(*this, m_failureEvents, m_openAuthorization), fsId);
}

QCoro::Task<BaiduNetdiskTranscriptionStreamResponse>
BaiduNetdiskRepository::getTranscriptionStream(qint64 fsId, bool forceVideo, int maxRetries,
                                               int retryDelaySeconds) const
{
    return transcriptionStream(contextOf(*this, m_failureEvents, m_openAuthorization), fsId,
                               forceVideo, maxRetries, retryDelaySeconds);
}

QCoro::Task<bool> BaiduNetdiskRepository::logout() const
{
    return baidu_netdisk_detail::logout(contextOf(*this, m_failureEvents, m_openAuthorization));
}

} // namespace velmo

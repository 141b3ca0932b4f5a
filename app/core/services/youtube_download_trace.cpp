#include "core/services/youtube_download_trace.h"

#include "core/api_client/http_types.h"
#include "core/async/time_limit.h"
#include "core/services/transcript_diagnostics_service.h"
#include "core/services/youtube_client_errors.h"
#include "core/services/youtube_request_diagnostics.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <typeinfo>

Q_LOGGING_CATEGORY(lcYoutubeDownloadDiagnostics, "YoutubeDownloadDiagnostics")

namespace velmo {

namespace {

bool isVideoId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(text).hasMatch();
}

template<typename E>
bool holds(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

qint64 millisecondsOf(std::chrono::nanoseconds span)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

void insertDetails(json::Object &target, const json::Object &details)
{
    for (const char *key : {"http_status", "request_kind", "block_reason"}) {
        if (const auto *value = details.if_contains(key))
            target.insert_or_assign(key, *value);
    }
}

json::Array textArray(const QStringList &texts)
{
    json::Array array;
    for (const QString &text : texts)
        array.emplace_back(text.toStdString());
    return array;
}

} // namespace

std::optional<QString> parseYoutubeVideoId(const QString &idOrUrl)
{
    const QString text = idOrUrl.trimmed();
    if (isVideoId(text))
        return text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host().toLower();
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::optional<QString> candidate;
    if (host == QLatin1String("youtu.be") || host.endsWith(QLatin1String(".youtu.be"))) {
        if (!segments.isEmpty())
            candidate = segments.first();
    } else if (host == QLatin1String("youtube.com") ||
               host.endsWith(QLatin1String(".youtube.com"))) {
        if (segments.size() == 1 && segments.first() == QLatin1String("watch"))
            candidate = QUrlQuery(url).queryItemValue(QStringLiteral("v"));
        else if (segments.size() >= 2 && (segments.first() == QLatin1String("embed") ||
                                          segments.first() == QLatin1String("shorts") ||
                                          segments.first() == QLatin1String("live") ||
                                          segments.first() == QLatin1String("v")))
            candidate = segments.at(1);
    }
    if (candidate && isVideoId(*candidate))
        return candidate;
    return std::nullopt;
}

YoutubeDownloadTrace::YoutubeDownloadTrace(Environment environment, CancelToken cancelToken,
                                           QString flow, QStringList languageHints,
                                           const QString &videoId, std::optional<int> height)
    : m_environment(environment)
    , m_cancelToken(std::move(cancelToken))
    , m_lifetime("The YouTube download trace")
{
    m_startedAt = m_environment.clock->monotonic();
    const QString operationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString parsedId = parseYoutubeVideoId(videoId).value_or(QStringLiteral("invalid"));
    m_base.insert_or_assign("operation_id", operationId.toStdString());
    m_base.insert_or_assign("video_id", parsedId.toStdString());
    m_base.insert_or_assign("flow", flow.toStdString());
    m_base.insert_or_assign("language_hints", textArray(languageHints));
    if (height)
        m_base.insert_or_assign("height", *height);
    if (m_environment.diagnostics) {
        try {
            m_attempt =
                m_environment.diagnostics->beginYoutubeDownload(flow, operationId, parsedId);
        } catch (const std::exception &error) {
            qCWarning(lcYoutubeDownloadDiagnostics).noquote()
                << QStringLiteral("begin diagnostics attempt failed: ") +
                       QString::fromUtf8(error.what());
        }
    }
    if (m_environment.connectivity)
        recordNetworkType();
}

YoutubeDownloadTrace::~YoutubeDownloadTrace() = default;

QCoro::Task<void> YoutubeDownloadTrace::recordNetworkType()
{
    const LifetimeToken alive = m_lifetime.token();
    ConnectivityMonitor *monitor = m_environment.connectivity;
    QList<ConnectionKind> kinds;
    try {
        kinds = co_await monitor->checkConnectivity();
    } catch (...) {
        co_return;
    }
    if (!alive || m_finished)
        co_return;
    m_base.insert_or_assign("network_type", networkType(kinds).toStdString());
}

YoutubeDownloadTrace::StageRun
YoutubeDownloadTrace::beginStage(const QString &stage, const std::optional<QString> &client)
{
    StageRun run;
    run.stage = stage;
    run.sequence = ++m_sequence;
    run.client = client;
    if (!run.client) {
        if (const auto *base = m_base.if_contains("client"); base && base->is_string())
            run.client = QString::fromStdString(std::string(base->as_string()));
    }
    if (run.client && !m_clients.contains(*run.client))
        m_clients.append(*run.client);
    if (stage == QLatin1String("download")) {
        ++m_downloadAttempts;
        if (run.client && !m_downloadClients.contains(*run.client))
            m_downloadClients.append(*run.client);
    }
    run.startedAt = m_environment.clock->monotonic();
    return run;
}

void YoutubeDownloadTrace::endStage(const StageRun &run, const StageOptions &options,
                                    std::exception_ptr failure, bool empty)
{
    QString outcome = QStringLiteral("success");
    std::optional<QString> kind;
    json::Object details;
    if (failure) {
        if (!alreadyRecorded(failure))
            m_recordedErrors.append(failure);
        m_lastFailure.client = run.client;
        m_lastFailure.streamTag = options.streamTag;
        if (run.stage == QLatin1String("download"))
            ++m_failedDownloadAttempts;
        const bool cancelled = isCancellation(failure);
        kind = cancelled ? QStringLiteral("cancelled") : errorKind(failure);
        details = youtubeRequestFailureDetails(
            failure, run.stage == QLatin1String("download")
                         ? std::optional<QString>(QStringLiteral("media_stream"))
                         : std::nullopt);
        m_lastFailure.errorKind = kind;
        m_lastFailure.details = details;
        m_lastFailure.stage = run.stage;
        outcome = cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed");
    } else if (empty) {
        m_lastFailure = LastFailure{
            run.stage, QStringLiteral("no_usable_stream"), {}, run.client, options.streamTag};
        outcome = QStringLiteral("empty");
    }
    const qint64 elapsed = millisecondsOf(m_environment.clock->monotonic() - run.startedAt);
    auto total = std::find_if(m_stageTotals.begin(), m_stageTotals.end(),
                              [&](const auto &entry) { return entry.first == run.stage; });
    if (total == m_stageTotals.end())
        m_stageTotals.append({run.stage, elapsed});
    else
        total->second += elapsed;

    json::Object record;
    record.insert_or_assign("sequence", run.sequence);
    record.insert_or_assign("stage", run.stage.toStdString());
    record.insert_or_assign("outcome", outcome.toStdString());
    record.insert_or_assign("duration_ms", elapsed);
    if (run.client)
        record.insert_or_assign("client", run.client->toStdString());
    if (options.streamTag)
        record.insert_or_assign("stream_tag", *options.streamTag);
    if (options.streamKind)
        record.insert_or_assign("stream_kind", options.streamKind->toStdString());
    if (kind) {
        record.insert_or_assign("error_kind", kind->toStdString());
        insertDetails(record, details);
    }
    capture(QStringLiteral("youtube_download_step"), record);
}

bool YoutubeDownloadTrace::alreadyRecorded(const std::exception_ptr &error) const
{
    return std::any_of(m_recordedErrors.begin(), m_recordedErrors.end(),
                       [&](const std::exception_ptr &known) { return known == error; });
}

void YoutubeDownloadTrace::capture(const QString &event, const json::Object &fields)
{
    json::Object payload = m_base;
    for (const auto &field : fields)
        payload.insert_or_assign(field.key(), field.value());
    if (const auto *stage = fields.if_contains("stage"); stage && stage->is_string()) {
        const std::string_view name = stage->as_string();
        if (name == "config" || name == "manifest" || name == "ranking") {
            payload.erase("audio_tag");
            payload.erase("video_tag");
            payload.erase("stream_kind");
        }
    }
    json::Object line;
    line.insert_or_assign("event", event.toStdString());
    for (const auto &field : payload)
        line.insert_or_assign(field.key(), field.value());
    qCInfo(lcYoutubeDownloadDiagnostics).noquote() << QString::fromUtf8(json::toText(line));

    const bool isResult = event == QLatin1String("youtube_download_result");
    if (!isResult && m_stages.size() < std::size_t(kMaxStageRecords))
        m_stages.emplace_back(fields);
    if (!m_attempt)
        return;
    json::Object summary = m_base;
    if (isResult) {
        for (const auto &field : fields)
            summary.insert_or_assign(field.key(), field.value());
    }
    m_attempt->downloadSnapshot(summary, m_stages);
    if (isResult) {
        const QString outcome =
            QString::fromStdString(std::string(fields.at("outcome").as_string()));
        std::optional<QString> code;
        if (const auto *kind = fields.if_contains("error_kind"); kind && kind->is_string())
            code = QString::fromStdString(std::string(kind->as_string()));
        m_attempt->finish(
            outcome == QLatin1String("success") ? QStringLiteral("succeeded") : outcome, code);
    }
}

void YoutubeDownloadTrace::selectClient(const QString &name, bool manifestCached)
{
    m_base.insert_or_assign("client", name.toStdString());
    m_base.insert_or_assign("manifest_cached", manifestCached);
    if (!m_clients.contains(name))
        m_clients.append(name);
}

void YoutubeDownloadTrace::selectStreams(std::optional<int> audioTag, const QString &streamKind,
                                         std::optional<int> videoTag)
{
    m_base.erase("audio_tag");
    m_base.erase("video_tag");
    if (audioTag)
        m_base.insert_or_assign("audio_tag", *audioTag);
    if (videoTag)
        m_base.insert_or_assign("video_tag", *videoTag);
    m_base.insert_or_assign("stream_kind", streamKind.toStdString());
}

namespace {

json::Object policyMap(const YoutubeDownloadPolicy &policy)
{
    QList<qint64> blocked = policy.blockedStreamTags;
    std::sort(blocked.begin(), blocked.end());
    json::Array tags;
    for (const qint64 tag : blocked)
        tags.emplace_back(tag);
    json::Object map;
    map.insert_or_assign("audio_clients", textArray(policy.audioClients));
    map.insert_or_assign("offline_clients", textArray(policy.offlineVideoClients));
    map.insert_or_assign("max_download_clients", policy.maxDownloadClients);
    map.insert_or_assign("blocked_tags", std::move(tags));
    return map;
}

} // namespace

QString YoutubeDownloadTrace::policyId(const YoutubeDownloadPolicy &policy)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(json::toText(policyMap(policy)), QCryptographicHash::Sha256)
            .toHex());
}

void YoutubeDownloadTrace::policy(const YoutubeDownloadPolicy &policy, const QString &source)
{
    m_base.insert_or_assign("policy_id", policyId(policy).toStdString());
    m_base.insert_or_assign("policy_source", source.toStdString());
    for (const auto &field : policyMap(policy))
        m_base.insert_or_assign(field.key(), field.value());
}

void YoutubeDownloadTrace::recordFailure(std::exception_ptr error, std::optional<QString> client,
                                         std::optional<QString> stage)
{
    if (!error || alreadyRecorded(error))
        return;
    m_recordedErrors.append(error);
    m_lastFailure.errorKind =
        isCancellation(error) ? QStringLiteral("cancelled") : errorKind(error);
    m_lastFailure.details = youtubeRequestFailureDetails(error);
    m_lastFailure.stage = std::move(stage);
    m_lastFailure.client = std::move(client);
    m_lastFailure.streamTag.reset();
}

void YoutubeDownloadTrace::recordFailureSummary(std::exception_ptr error)
{
    if (error && !alreadyRecorded(error))
        m_recordedErrors.append(error);
}

void YoutubeDownloadTrace::finish(QString outcome, std::optional<qint64> bytes,
                                  std::exception_ptr error)
{
    if (m_finished)
        return;
    m_finished = true;
    const bool cancelled = isCancellation(error);
    if (cancelled)
        outcome = QStringLiteral("cancelled");
    if (outcome != QLatin1String("success") && error)
        recordFailure(error);

    json::Object result;
    result.insert_or_assign("outcome", outcome.toStdString());
    result.insert_or_assign("total_ms",
                            millisecondsOf(m_environment.clock->monotonic() - m_startedAt));
    result.insert_or_assign("download_attempts", m_downloadAttempts);
    result.insert_or_assign("clients_tried", m_clients.size());
    result.insert_or_assign("download_clients_tried", m_downloadClients.size());
    result.insert_or_assign("used_client_fallback", m_clients.size() > 1);
    result.insert_or_assign("failed_download_attempts", m_failedDownloadAttempts);
    result.insert_or_assign("recovered_download_failure",
                            outcome == QLatin1String("success") && m_failedDownloadAttempts > 0);
    if (bytes)
        result.insert_or_assign("bytes", *bytes);
    for (const auto &[stage, total] : m_stageTotals)
        result.insert_or_assign(QString(stage + QStringLiteral("_ms")).toStdString(), total);
    if (outcome == QLatin1String("failed")) {
        insertDetails(result, m_lastFailure.details);
        if (m_lastFailure.stage)
            result.insert_or_assign("failed_stage", m_lastFailure.stage->toStdString());
        if (m_lastFailure.client)
            result.insert_or_assign("failure_client", m_lastFailure.client->toStdString());
        if (m_lastFailure.streamTag)
            result.insert_or_assign("failure_stream_tag", *m_lastFailure.streamTag);
    }
    if (outcome != QLatin1String("success")) {
        const QString kind = cancelled                 ? QStringLiteral("cancelled")
                             : m_lastFailure.errorKind ? *m_lastFailure.errorKind
                             : error                   ? errorKind(error)
                                                       : QStringLiteral("other");
        result.insert_or_assign("error_kind", kind.toStdString());
    }
    capture(QStringLiteral("youtube_download_result"), result);
}

bool YoutubeDownloadTrace::isCancellation(std::exception_ptr error) const
{
    if (m_cancelToken.isCancelled())
        return true;
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const RequestCancelledError &) {
        return true;
    } catch (const HttpException &http) {
        return http.kind() == TransportErrorKind::cancel;
    } catch (const std::exception &other) {
        return QByteArray(typeid(other).name()).contains("YoutubeOfflineVideoDownloadCancelled");
    } catch (...) {
    }
    return false;
}

QString YoutubeDownloadTrace::errorKind(std::exception_ptr error)
{
    if (holds<TimeoutError>(error))
        return QStringLiteral("timeout");
    const json::Object details = youtubeRequestFailureDetails(error);
    const QString text = youtubeErrorMessage(error).toLower();
    const auto *block = details.if_contains("block_reason");
    if ((block && block->is_string() && block->as_string() == "verification") ||
        text.contains(QLatin1String("not a bot")))
        return QStringLiteral("bot_check");
    const auto *status = details.if_contains("http_status");
    const std::optional<qint64> code =
        status && status->is_int64() ? std::optional<qint64>(status->as_int64()) : std::nullopt;
    if (code == 429 || holds<RequestLimitExceededException>(error))
        return QStringLiteral("rate_limited");
    if (code == 403)
        return QStringLiteral("http_403");
    if (!code) {
        if (text.contains(QLatin1String("403")))
            return QStringLiteral("http_403");
        if (text.contains(QLatin1String("429")))
            return QStringLiteral("rate_limited");
    }
    if (text.contains(QLatin1String("timeout")) || text.contains(QLatin1String("timed out")))
        return QStringLiteral("timeout");
    return QStringLiteral("other");
}

QString YoutubeDownloadTrace::networkType(const QList<ConnectionKind> &kinds)
{
    if (kinds.contains(ConnectionKind::wifi))
        return QStringLiteral("wifi");
    if (kinds.contains(ConnectionKind::ethernet))
        return QStringLiteral("ethernet");
    if (kinds.contains(ConnectionKind::mobile))
        return QStringLiteral("cellular");
    if (std::all_of(kinds.begin(), kinds.end(),
                    [](ConnectionKind kind) { return kind == ConnectionKind::none; }))
        return QStringLiteral("none");
    return QStringLiteral("other");
}

namespace {

class TranscriptDownloadAttempt final : public YoutubeDownloadAttempt
{
public:
    explicit TranscriptDownloadAttempt(std::unique_ptr<DiagnosticAttempt> attempt)
        : m_attempt(std::move(attempt))
    {}
    void downloadSnapshot(const json::Object &summary, const json::Array &steps) override
    {
        m_attempt->downloadSnapshot(summary, steps);
    }
    void finish(const QString &status, const std::optional<QString> &errorCode) override
    {
        m_attempt->finish(status, nullptr, errorCode);
    }

private:
    std::unique_ptr<DiagnosticAttempt> m_attempt;
};

} // namespace

std::unique_ptr<YoutubeDownloadAttempt> TranscriptYoutubeDownloadDiagnostics::beginYoutubeDownload(
    const QString &flow, const QString &operationId, const QString &videoId)
{
    std::unique_ptr<DiagnosticAttempt> attempt =
        m_diagnostics.beginYoutubeDownload(flow, operationId, videoId);
    if (!attempt)
        return nullptr;
    return std::make_unique<TranscriptDownloadAttempt>(std::move(attempt));
}

QString TranscriptYoutubeDownloadDiagnostics::sanitize(const QString &text) const
{
    return PersistedTranscriptDiagnostics::sanitize(text);
}

} // namespace velmo

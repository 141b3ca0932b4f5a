#include "shared/repository/play_progress_repository.h"

#include "core/json/json_writer.h"
#include "core/logging/log.h"
#include "shared/repository/repository_log.h"
#include "shared/sync/learning_sync.h"

#include <QRandomGenerator>

namespace velmo {

namespace {

const QString kPlayProgressPath = QStringLiteral("/play-progress");
const QString kPlaySessionStatsPath = QStringLiteral("/play-session-stats");

json::Value reportAnswer(const json::Value &data)
{
    return data;
}

bool isDeferred(const ApiFailure &failure)
{
    return failure.reason == ApiFailureReason::networkUnreachable ||
           failure.reason == ApiFailureReason::serverError;
}

QString orNull(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

OutboxRecord deferredReport(QString opId, QString kind, QString endpoint, json::Object body,
                            DateTime createdAt)
{
    OutboxRecord record;
    record.opId = std::move(opId);
    record.kind = std::move(kind);
    record.semantics = OutboxSemantics::additive;
    record.method = QStringLiteral("POST");
    record.endpoint = std::move(endpoint);
    record.payload = json::SharedObject(std::move(body));
    record.clientCreatedAt = createdAt;
    record.retention = OutboxRetention::bestEffort;
    return record;
}

void logPlayProgressFailure(const QString &transcriptId, qint64 playTime, qint64 position,
                            bool isNewSession, const std::optional<QString> &practiceStep,
                            const std::optional<QString> &source, const ApiFailure &failure)
{
    qCWarning(lcPlayProgressRepository).noquote()
        << QStringLiteral("Failed to add play progress transcriptId=") + transcriptId +
               QStringLiteral(" playTime=") + QString::number(playTime) +
               QStringLiteral(" position=") + QString::number(position) +
               QStringLiteral(" isNewSession=") +
               (isNewSession ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(" practiceStep=") + orNull(practiceStep) +
               QStringLiteral(" source=") + orNull(source) + QStringLiteral(" error=") +
               failure.message;
}

void logSessionStatsFailure(const PlaySessionStats &stats, const ApiFailure &failure)
{
    qCWarning(lcPlayProgressRepository).noquote()
        << QStringLiteral("Failed to add play session stats segmentId=") + stats.segmentId +
               QStringLiteral(" transcriptId=") + stats.transcriptId +
               QStringLiteral(" durationSec=") + QString::number(stats.durationSec) +
               QStringLiteral(" error=") + failure.message;
}

void logQueueFailure(const QString &opId, const std::exception &error)
{
    qCWarning(lcPlayProgressRepository).noquote()
        << QStringLiteral("Failed to queue play report opId=") + opId + QStringLiteral(" error=") +
               QString::fromUtf8(error.what());
}

// Queues the report; a store that fails is logged, never thrown, as play reports never throw.
QCoro::Task<void> deferToOutbox(OutboxRecord record)
{
    const QString opId = record.opId;
    try {
        co_await LearningSync::enqueue(std::move(record));
    } catch (const std::exception &error) {
        logQueueFailure(opId, error);
    }
}

} // namespace

QString newOperationId()
{
    static constexpr char16_t kAlphabet[] =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    QString id(21, Qt::Uninitialized);
    for (QChar &unit : id)
        unit = QChar(kAlphabet[QRandomGenerator::system()->bounded(64)]);
    return id;
}

json::Object playProgressBody(const QString &transcriptId, qint64 playTime, qint64 position,
                              bool isNewSession, const std::optional<QString> &practiceStep,
                              const std::optional<QString> &source, const QString &opId,
                              const QDateTime &localNow)
{
    json::ObjectWriter out;
    out.set("transcriptId", transcriptId)
        .set("playTime", playTime)
        .set("position", position)
        .set("isNewSession", isNewSession)
        .setIfPresent("practiceStep", practiceStep)
        .setIfPresent("source", source)
        .set("opId", opId)
        .set("clientOccurredAt", DateTime::fromQDateTime(localNow).toUtc())
        // Integer division truncates toward zero.
        .set("clientUtcOffsetMinutes", qint64(localNow.offsetFromUtc() / 60));
    return out.take();
}

json::Object playSessionStatsBody(const PlaySessionStats &stats)
{
    json::ObjectWriter out;
    out.set("segmentId", stats.segmentId)
        .set("transcriptId", stats.transcriptId)
        .set("startedAt", stats.startedAt.toUtc())
        .set("endedAt", stats.endedAt.toUtc())
        .set("durationSec", stats.durationSec)
        .set("playEntry", stats.playEntry)
        .set("loopRange", stats.loopRange)
        .set("singleSentenceLoop", stats.singleSentenceLoop)
        .set("appVisibility", stats.appVisibility)
        .set("rateBucket", stats.rateBucket)
        .set("positionStart", stats.positionStart)
        .set("positionEnd", stats.positionEnd)
        .setIfPresent("bucket", stats.bucket);
    return out.take();
}

QCoro::Task<bool> PlayProgressRepository::addPlayProgress(QString transcriptId, qint64 playTime,
                                                          qint64 position, bool isNewSession,
                                                          std::optional<QString> practiceStep,
                                                          std::optional<QString> source) const
{
    const QString opId = newOperationId();
    const QDateTime localNow = m_client->clock().now().toLocalTime();
    json::Object body = playProgressBody(transcriptId, playTime, position, isNewSession,
                                         practiceStep, source, opId, localNow);
    PostOptions options;
    options.data = RequestBody::fromJson(json::Value(body));
    const ApiResult<json::Value> result =
        co_await m_client->post<json::Value>(kPlayProgressPath, &reportAnswer, std::move(options));
    if (result.isSuccess())
        co_return true;
    const ApiFailure &failure = result.failure();
    if (isDeferred(failure)) {
        co_await deferToOutbox(deferredReport(opId, QStringLiteral("playProgress"),
                                              kPlayProgressPath, std::move(body),
                                              DateTime::fromQDateTime(localNow)));
        co_return true;
    }
    logPlayProgressFailure(transcriptId, playTime, position, isNewSession, practiceStep, source,
                           failure);
    co_return false;
}

QCoro::Task<void> PlayProgressRepository::addSessionStats(PlaySessionStats stats) const
{
    json::Object body = playSessionStatsBody(stats);
    PostOptions options;
    options.data = RequestBody::fromJson(json::Value(body));
    const ApiResult<json::Value> result = co_await m_client->post<json::Value>(
        kPlaySessionStatsPath, &reportAnswer, std::move(options));
    if (result.isSuccess())
        co_return;
    const ApiFailure &failure = result.failure();
    if (isDeferred(failure)) {
        co_await deferToOutbox(deferredReport(stats.segmentId, QStringLiteral("playSessionStats"),
                                              kPlaySessionStatsPath, std::move(body),
                                              stats.endedAt));
        co_return;
    }
    logSessionStatsFailure(stats, failure);
}

} // namespace velmo

#include "core/services/long_audio_transcription_service.h"

#include "core/json/json_writer.h"
#include "core/services/ffmpeg_service.h"
#include "core/services/transcription_audio_config_service.h"
#include "core/utils/uid.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcLongAudio, "LongAudioTranscriptionService")

using namespace Qt::StringLiterals;

namespace velmo {

namespace long_audio_detail {

LongAudioTranscriptionException invalidRange()
{
    return {QStringLiteral("INVALID_TRANSCRIPTION_RANGE"),
            QStringLiteral("Invalid transcription range")};
}

LongAudioTranscriptionException tooManyChunks()
{
    return {QStringLiteral("TOO_MANY_TRANSCRIPTION_CHUNKS"),
            QStringLiteral("音频切片数量超过允许范围")};
}

LongAudioTranscriptionException cancelled()
{
    return {QStringLiteral("LONG_AUDIO_REQUIRES_FOREGROUND"), QStringLiteral("长音频切片已取消")};
}

LongAudioTranscriptionException noSpace()
{
    return {QStringLiteral("INSUFFICIENT_LOCAL_STORAGE"), QStringLiteral("本地存储空间不足")};
}

LongAudioTranscriptionException splitFailed(const std::optional<QString> &failure)
{
    return {QStringLiteral("TRANSCRIPT_CHUNK_SPLIT_FAILED"),
            failure.value_or(QStringLiteral("音频切片失败"))};
}

void logInfo(const QString &text)
{
    qCInfo(lcLongAudio).noquote() << text;
}

void removeFolder(const QString &directory)
{
    if (directory.isEmpty() || !QFileInfo::exists(directory))
        return;
    QDir(directory).removeRecursively();
}

// Forwards the run's statistics as the chunk's ratio: 1.0 always, a smaller ratio only when it
// grew by at least 0.005 since the last one reported.
struct ChunkProgress
{
    qint64 durationMs = 0;
    double lastReported = -1.0;
    std::function<void(double)> onProgress;

    void onTime(qint64 timeMs)
    {
        if (durationMs <= 0)
            return;
        const double ratio = std::clamp(double(timeMs) / double(durationMs), 0.0, 1.0);
        if (ratio < 1.0 && ratio < lastReported + 0.005)
            return;
        lastReported = ratio;
        if (onProgress)
            onProgress(ratio);
    }
};

FfmpegExecuteOptions chunkOptions(const std::shared_ptr<ChunkProgress> &progress)
{
    FfmpegExecuteOptions options;
    options.onStatistics = [progress](const FfmpegStatistics &statistics) {
        progress->onTime(statistics.time);
    };
    return options;
}

// The overall ratio while one chunk is cut.
std::function<void(double)> overallProgress(const std::function<void(double)> &onProgress,
                                            qint64 done, qint64 chunkMs, qint64 total)
{
    return [onProgress, done, chunkMs, total](double ratio) {
        if (!onProgress || total <= 0)
            return;
        const double reached = double(done + std::llround(double(chunkMs) * ratio));
        onProgress(std::clamp(reached / double(total), 0.0, 1.0));
    };
}

} // namespace long_audio_detail

using namespace long_audio_detail;

LongAudioTranscriptionException::LongAudioTranscriptionException(QString code, QString message)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_what((m_code + QStringLiteral(": ") + m_message).toUtf8())
{}

qint64 PreparedTranscriptionChunk::bytes() const
{
    const QFileInfo info(file);
    return info.exists() ? info.size() : 0;
}

json::Object PreparedTranscriptionChunk::toCreatePayload(const QString &ossKey) const
{
    json::ObjectWriter out;
    out.set("chunkIndex", chunkIndex)
        .set("ossKey", ossKey)
        .set("startMs", startMs)
        .set("endMs", endMs)
        .set("overlapStartMs", overlapStartMs)
        .set("overlapEndMs", overlapEndMs)
        .set("durationMs", durationMs)
        .set("bytes", bytes());
    return out.take();
}

QCoro::Task<void> PreparedChunkedTranscription::cleanup() const
{
    removeFolder(directory);
    co_return;
}

QString LongAudioTranscriptionService::formatSeconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

QList<TranscriptionChunkPlan>
LongAudioTranscriptionService::buildChunkPlan(const std::optional<TranscriptionRange> &range,
                                              qint64 durationMs)
{
    if (range &&
        (range->startMs < 0 || range->endMs <= range->startMs || range->endMs > durationMs))
        throw invalidRange();
    const qint64 end = range ? range->endMs : durationMs;
    qint64 start = range ? range->startMs : 0;
    QList<TranscriptionChunkPlan> plans;
    int index = 0;
    while (start < end) {
        const qint64 chunkEnd = std::min(end, start + chunkLengthMs);
        const qint64 overlapEnd = index == 0 ? start : std::min(chunkEnd, start + overlapMs);
        plans.append({index, start, chunkEnd, start, overlapEnd, chunkEnd - start});
        if (plans.size() > maxChunks)
            throw tooManyChunks();
        if (chunkEnd >= end)
            break;
        start += chunkLengthMs - overlapMs;
        ++index;
    }
    return plans;
}

QCoro::Task<void> LongAudioTranscriptionService::extractChunk(
    TranscriptionAudioConfig config, qint64 durationMs, QString sourcePath,
    std::function<void(double)> onChunkProgress, QString outputPath, qint64 startMs)
{
    QStringList arguments;
    arguments << u"-y"_s << u"-i"_s << sourcePath << u"-ss"_s << formatSeconds(startMs) << u"-t"_s
              << formatSeconds(durationMs) << u"-vn"_s << u"-ar"_s << u"16000"_s << u"-ac"_s
              << u"1"_s << u"-acodec"_s << u"libopus"_s;
    arguments += TranscriptionAudioConfigService::bitrateArguments(config);
    arguments << outputPath;

    auto progress = std::make_shared<ChunkProgress>();
    progress->durationMs = durationMs;
    progress->onProgress = onChunkProgress;
    const FfmpegExecutionResult result =
        co_await FfmpegService::execute(arguments, chunkOptions(progress));
    switch (result.status) {
    case FfmpegExecutionStatus::success:
        if (onChunkProgress)
            onChunkProgress(1.0);
        co_return;
    case FfmpegExecutionStatus::cancelled:
        throw cancelled();
    case FfmpegExecutionStatus::failed:
        break;
    }
    const QString marker = u"no space left on device"_s;
    if (result.failureMessage.value_or(QString()).toLower().contains(marker) ||
        result.output.value_or(QString()).toLower().contains(marker))
        throw noSpace();
    throw splitFailed(result.failureMessage);
}

QCoro::Task<PreparedChunkedTranscription>
LongAudioTranscriptionService::splitOpusFile(std::function<void(double)> onProgress,
                                             QString opusPath, double durationSeconds,
                                             SplitOpusOptions options)
{
    const qint64 durationMs = std::llround(durationSeconds * 1000.0);
    const QList<TranscriptionChunkPlan> plans = buildChunkPlan(options.range, durationMs);
    const qint64 total = options.range ? options.range->endMs - options.range->startMs : durationMs;

    const QString directory = QDir::tempPath() + u"/"_s + Uid::get() + u"-transcription-chunks"_s;
    if (!QDir().mkpath(directory))
        throw noSpace();

    PreparedChunkedTranscription prepared;
    prepared.directory = directory;
    try {
        const TranscriptionAudioConfig config =
            options.loadAudioConfig ? co_await options.loadAudioConfig()
                                    : co_await TranscriptionAudioConfigService::getConfig();
        qint64 done = 0;
        for (const TranscriptionChunkPlan &plan : plans) {
            const QString path =
                directory + u"/chunk-"_s + QString::number(plan.chunkIndex) + u".opus"_s;
            logInfo(u"start chunk split: index="_s + QString::number(plan.chunkIndex) +
                    u", startMs="_s + QString::number(plan.startMs) + u", endMs="_s +
                    QString::number(plan.endMs) + u", durationMs="_s +
                    QString::number(plan.durationMs));
            co_await extractChunk(config, plan.durationMs, opusPath,
                                  overallProgress(onProgress, done, plan.durationMs, total), path,
                                  plan.startMs);
            PreparedTranscriptionChunk chunk;
            chunk.file = path;
            chunk.chunkIndex = plan.chunkIndex;
            chunk.startMs = plan.startMs;
            chunk.endMs = plan.endMs;
            chunk.overlapStartMs = plan.overlapStartMs;
            chunk.overlapEndMs = plan.overlapEndMs;
            chunk.durationMs = plan.durationMs;
            prepared.chunks.append(chunk);
            done += plan.durationMs;
            if (onProgress && total > 0)
                onProgress(std::clamp(double(done) / double(total), 0.0, 1.0));
            logInfo(u"finished chunk split: index="_s + QString::number(plan.chunkIndex) +
                    u", outputPath="_s + path + u", bytes="_s + QString::number(chunk.bytes()));
        }
    } catch (...) {
        removeFolder(directory);
        throw;
    }
    co_return prepared;
}

} // namespace velmo

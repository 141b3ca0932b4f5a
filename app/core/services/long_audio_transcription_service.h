#pragma once

// Long media is transcribed as overlapping chunks of at most four hours: the plan over the media's
// time line and the cut of the converted Opus file into a private temporary folder, one ffmpeg run
// per chunk. Every chunk after the first starts 20 s before the previous one ends.
//
//     PreparedChunkedTranscription prepared = co_await
//     LongAudioTranscriptionService::splitOpusFile(
//         [](double ratio) { ... }, opusPath, durationSeconds, {});
//     ... upload prepared.chunks, send their toCreatePayload(key) ...
//     co_await prepared.cleanup();

#include "core/json/json.h"
#include "shared/models/config/transcription_audio_config.h"
#include "shared/models/transcript/transcription_range.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace velmo {

// One planned chunk; all times in ms on the media's time line.
struct TranscriptionChunkPlan
{
    int chunkIndex = 0;
    qint64 startMs = 0;
    qint64 endMs = 0;
    // The part at the start the previous chunk also covers; both equal startMs for the first.
    qint64 overlapStartMs = 0;
    qint64 overlapEndMs = 0;
    qint64 durationMs = 0;
};

// One cut chunk and its place on the time line.
struct PreparedTranscriptionChunk
{
    QString file;
    int chunkIndex = 0;
    qint64 startMs = 0;
    qint64 endMs = 0;
    qint64 overlapStartMs = 0;
    qint64 overlapEndMs = 0;
    qint64 durationMs = 0;

    // The chunk file's current length.
    qint64 bytes() const;
    // "chunkIndex", "ossKey", "startMs", "endMs", "overlapStartMs", "overlapEndMs",
    // "durationMs", "bytes", in that order.
    json::Object toCreatePayload(const QString &ossKey) const;
};

// The chunk folder and its chunks in order; owns the folder until cleanup().
struct PreparedChunkedTranscription
{
    QString directory;
    QList<PreparedTranscriptionChunk> chunks;

    // Deletes the folder with its contents when it exists; errors are ignored.
    QCoro::Task<void> cleanup() const;
};

class LongAudioTranscriptionException : public std::exception
{
public:
    LongAudioTranscriptionException(QString code, QString message);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

struct SplitOpusOptions
{
    // Limits the chunks to a part of the media.
    std::optional<TranscriptionRange> range;
    // Where the audio settings come from; TranscriptionAudioConfigService::getConfig() when
    // empty.
    std::function<QCoro::Task<TranscriptionAudioConfig>()> loadAudioConfig;
};

class LongAudioTranscriptionService
{
public:
    static constexpr qint64 chunkLengthMs = 14'400'000;
    static constexpr qint64 overlapMs = 20'000;
    static constexpr int maxChunks = 1000;

    // Cuts the Opus file into the planned chunks; the callback gets the overall ratio (0 to 1).
    // Nothing is left behind when it throws.
    static QCoro::Task<PreparedChunkedTranscription>
    splitOpusFile(std::function<void(double)> onProgress, QString opusPath, double durationSeconds,
                  SplitOpusOptions options = {});
    // Throws LongAudioTranscriptionException for a range outside the media or too many chunks.
    static QList<TranscriptionChunkPlan>
    buildChunkPlan(const std::optional<TranscriptionRange> &range, qint64 durationMs);
    // Seconds with exactly three decimals: 14380000 gives "14380.000".
    static QString formatSeconds(qint64 ms);

private:
    static QCoro::Task<void> extractChunk(TranscriptionAudioConfig config, qint64 durationMs,
                                          QString sourcePath,
                                          std::function<void(double)> onChunkProgress,
                                          QString outputPath, qint64 startMs);
};

} // namespace velmo

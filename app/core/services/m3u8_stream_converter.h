#pragma once

// Turns an HLS media playlist into one 16 kHz mono Opus file for transcription: every segment is
// downloaded straight to a file in a temporary folder (five at a time, each tried up to three
// times), the segments are joined through ffmpeg's concat input, the loudness is measured once and
// the audio is encoded with the server's transcription audio settings. Only the output folder
// survives a success; nothing survives a failure.
//
//     const QString opus = co_await M3U8StreamConverter::convertM3U8ToOpus(
//         playlistText, onProgress, onTimings, {.clientBase = {.clock = &clock}});

#include "core/api_client/web_http_client.h"

#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace velmo {

struct M3U8Segment
{
    // Absolute, or relative when the playlist gave no base address.
    QString url;
    // Seconds; 0 when the playlist's duration does not read as a number.
    double duration = 0;
};

struct M3U8ConversionTimings
{
    qint64 downloadMs = 0;
    qint64 encodeMs = 0;
    qint64 measureMs = 0;
};

struct M3U8ConverterOptions
{
    // The clients' settings (the clock is required: it runs the time-outs and the waits between
    // attempts).
    WebHttpClientSettings clientBase;
    // Where the two folders go; the system's temporary folder when empty.
    QString tempDirectory;
};

class M3U8StreamConverter
{
public:
    static constexpr int kBatchSize = 5;
    static constexpr int kMaxAttempts = 3;

    // finished segments, all segments, fraction 0..1 (downloads fill the first half, encoding the
    // second).
    using Progress = std::function<void(int finished, int total, double fraction)>;
    using TimingsCallback = std::function<void(const M3U8ConversionTimings &)>;

    M3U8StreamConverter() = delete;

    // `playlist` is the playlist's address (beginning "http://" or "https://") or its text. Gives
    // the full path of "output.opus", which belongs to the caller from then on.
    static QCoro::Task<QString> convertM3U8ToOpus(QString playlist, Progress onProgress,
                                                  TimingsCallback onTimings,
                                                  M3U8ConverterOptions options);
    static QCoro::Task<QList<M3U8Segment>> fetchM3U8Segments(QString url,
                                                             WebHttpClientSettings clientBase);
    // Playlist text without its address: the first absolute segment line gives the base.
    static QList<M3U8Segment> parseM3U8Content(const QString &text);
    // Segments with a preceding "#EXTINF:"; relative lines resolved against `baseUrl`.
    static QList<M3U8Segment> parseM3U8(const QString &text, const QString &baseUrl);
    // The join list's line for one file: "file '<path>'" with every "'" written "'\''".
    static QString concatLine(const QString &path);
};

} // namespace velmo

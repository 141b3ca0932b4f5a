#pragma once

// Static media helpers around the ffmpeg program: what kind of media a file or link is by its
// extension, the conversion of any audio or video file to the mono 16 kHz Opus file sent for
// transcription, a file's duration and a video's cover frame. Outputs go into the system's
// temporary folder under a fresh identifier and belong to the caller.
//
//     const ConversionResult result = co_await Converter::convertMediaToOpus(
//         path, [](int seconds, double duration, double ratio) { ... }, {});

#include "core/services/ffmpeg_types.h"
#include "shared/models/config/media_file_type_config.h"
#include "shared/models/config/media_type.h"
#include "shared/models/config/transcription_audio_config.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

// The outcome of a successful conversion.
struct ConversionResult
{
    QString outputPath;
    // The probe of the source before the conversion and of the Opus file after it.
    std::optional<FfmpegMediaInformation> inputInfo;
    std::optional<FfmpegMediaInformation> outputInfo;
    qint64 loudnessMs = 0;
    qint64 encodeMs = 0;
    // From just before the source probe to the end of the encode.
    qint64 totalMs = 0;

    // The source's duration when it parses to more than 0, else the Opus file's (0 without one).
    double durationSeconds() const;
};

// Processed whole seconds, the duration in seconds and the ratio (0 to 1).
using ConversionProgress = std::function<void(int seconds, double duration, double ratio)>;

struct ConvertMediaOptions
{
    // The duration the caller already knows, used when the probe gives none.
    std::optional<double> expectedDurationSeconds;
    // Each phase ("probe", "audio_config", "loudness", "encode") as it starts; on failure
    // "encode" again with a detail.
    std::function<void(const QString &phase, const std::optional<QString> &detail)> onDiagnostic;
    // The progress of the current phase (loudness measurement, then encode).
    std::function<void(double ratio)> onDiagnosticProgress;
    // Once per stream kind: "videoCodec" (and "resolution") or "audioCodec".
    std::function<void(const QHash<QString, QString> &info)> onMediaInfo;
    // Where the audio settings come from; TranscriptionAudioConfigService::getConfig() when
    // empty.
    std::function<QCoro::Task<TranscriptionAudioConfig>()> loadAudioConfig;
};

class Converter
{
public:
    // The normalised extension (lower case, no leading dot) of a path or address, or none.
    static std::optional<QString> extractFileExtension(const QString &pathOrUrl);
    // video, audio or image by the configuration's lists in that order, else unknown.
    static MediaType detectMediaType(const QString &pathOrUrl, const MediaFileTypeConfig &config);
    // The content type to upload the file with ("video/mp4", "audio/ogg", ...), or none.
    static std::optional<QString> mediaContentType(const QString &pathOrUrl);

    // Probes, measures the loudness and encodes mono 16 kHz Opus. The progress callback is
    // delivered on a later turn of the event loop, once per statistics update; what the
    // diagnostic callbacks throw is ignored. Throws PlainException("转换被取消") when cancelled
    // and PlainException("转换失败: ...") when the encode fails.
    static QCoro::Task<ConversionResult> convertMediaToOpus(QString sourcePath,
                                                            ConversionProgress onProgress,
                                                            ConvertMediaOptions options = {});
    // Whole seconds, 0 when unknown.
    static QCoro::Task<int> getMediaDuration(QString path);
    // getMediaDuration as a value for callers that take a duration function.
    static const std::function<QCoro::Task<int>(QString)> mediaDurationFunction;
    // The path of one JPEG frame from the middle of the video, or none when the file has no video
    // stream; throws PlainException otherwise.
    static QCoro::Task<std::optional<QString>> extractVideoThumbnail(QString path);

    // The text as a real; none or unparsable gives 0.
    static double parseDoubleSafely(const std::optional<QString> &text);
    // The text parsed as a real and truncated towards zero; none, unparsable, infinite or NaN
    // give 0.
    static int parseIntSafely(const std::optional<QString> &text);
    // "ffmpeg_execution_" and the name of the run's outcome.
    static QString conversionFailureDiagnostic(const FfmpegExecutionResult &result);
    // The seek position as ffmpeg reads it: shortest decimal, ".0" for whole numbers.
    static QString formatSeekSeconds(double seconds);

private:
    static QCoro::Task<FfmpegExecutionResult>
    extractVideoThumbnailFrame(QString source, QString output, double seconds);
};

} // namespace velmo

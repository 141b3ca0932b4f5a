#pragma once

// Turns the server's transcription audio settings into ffmpeg arguments: the channel filter, a
// loudness gain measured with the EBU R128 meter and applied under a peak limiter, and the Opus
// bit rate. Stateless; the settings are fetched anew on every getConfig.

#include "shared/models/config/transcription_audio_config.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

class ApiClient;

class TranscriptionAudioConfigService
{
public:
    // GET /config/transcription-audio over the application's server client; the defaults on any
    // failure or after 2 s.
    static QCoro::Task<TranscriptionAudioConfig> getConfig();
    static QCoro::Task<TranscriptionAudioConfig> getConfig(ApiClient &client);

    // "-b:a" and the bit rate with "k" ("32k").
    static QStringList bitrateArguments(const TranscriptionAudioConfig &config);
    // The channel filter followed by ",ebur128".
    static QString buildLoudnessMeasureFilter(TranscriptionAudioChannelMixMode mode);
    // Runs the meter over the input (its ffmpeg arguments, "-i" and the path) and gives the gain
    // in dB to apply; 0 when nothing is to be applied or the measurement failed. `onTime` gets
    // the processed media time in milliseconds; what it throws is ignored. A cancelled run throws
    // PlainException("转换被取消").
    static QCoro::Task<double> measureLoudnessGainDb(TranscriptionAudioConfig config,
                                                     QStringList inputArguments,
                                                     std::function<void(qint64)> onTime = {});
    // The integrated loudness (LUFS) of the last "Summary:" of a meter log, or none.
    static std::optional<double> parseEbur128Summary(const QString &text);
    // The gain in dB for a measured loudness: none or silence give 0; the clamped difference to
    // the target, 0 below the smallest applied gain, else rounded to two decimals.
    static double computeLoudnessGainDb(std::optional<double> measuredLufs,
                                        const TranscriptionAudioConfig &config);
    // "-af", the filter (with volume and limiter when the gain is not 0), "-ac", "1".
    static QStringList buildFfmpegChannelArguments(const TranscriptionAudioConfig &config,
                                                   double gainDb);
    // "alimiter=limit=<linear ceiling, 0.0625..1, four decimals>:level=false:latency=true".
    static QString limiterFilter(double ceilingDb);
};

} // namespace velmo

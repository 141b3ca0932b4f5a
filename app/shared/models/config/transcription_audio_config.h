#pragma once

// How the audio sent for transcription is prepared, as the server configures it: which source
// channel becomes the mono signal, the loudness to aim at and how far the level may move, and the
// Opus bit rate. One value per fetch; the defaults are what the fetch gives when it fails.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>

namespace velmo {

// Which source channel becomes the mono signal.
enum class TranscriptionAudioChannelMixMode { monoDownmix, leftOnly, rightOnly };
// Wire names "mono_downmix", "left_only", "right_only".
const json::EnumCodec<TranscriptionAudioChannelMixMode> &transcriptionAudioChannelMixModeCodec();
// The mode whose wire name equals the text exactly; any other text gives monoDownmix.
TranscriptionAudioChannelMixMode transcriptionAudioChannelMixModeFromApiValue(const QString &text);
// The audio filter that makes the mono signal: "aformat=channel_layouts=mono" (all channels
// mixed down), "pan=mono|c0=c0" (the first channel), "pan=mono|c0=c1" (the second).
QString transcriptionAudioChannelFilter(TranscriptionAudioChannelMixMode mode);

struct TranscriptionAudioConfig
{
    TranscriptionAudioChannelMixMode channelMixMode = TranscriptionAudioChannelMixMode::monoDownmix;
    // Integrated loudness to aim at, LUFS.
    double targetLufs = -14.0;
    // Peak ceiling of the limiter, dB.
    double limiterCeilingDb = -1.5;
    // The largest gain applied in either direction, dB.
    double maxGainDb = 24.0;
    // A measured loudness below this is silence and gets no gain, LUFS.
    double silenceLufs = -50.0;
    // A gain of smaller magnitude is not applied, dB.
    double minAppliedGainDb = 0.5;
    qint64 opusBitrateKbps = 32;

    bool operator==(const TranscriptionAudioConfig &) const = default;
    // Each key on its own: missing or null takes the default, the reals take any number, the bit
    // rate any number cut to an integer, and a mix mode that is no known text is monoDownmix.
    static TranscriptionAudioConfig fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptionAudioConfig &record, size_t seed = 0) noexcept;

} // namespace velmo

#include "shared/models/config/transcription_audio_config.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<TranscriptionAudioChannelMixMode> &transcriptionAudioChannelMixModeCodec()
{
    using Mode = TranscriptionAudioChannelMixMode;
    static const json::EnumCodec<Mode> codec("TranscriptionAudioChannelMixMode",
                                             {
                                                 {Mode::monoDownmix, "monoDownmix", "mono_downmix"},
                                                 {Mode::leftOnly, "leftOnly", "left_only"},
                                                 {Mode::rightOnly, "rightOnly", "right_only"},
                                             });
    return codec;
}

TranscriptionAudioChannelMixMode transcriptionAudioChannelMixModeFromApiValue(const QString &text)
{
    return transcriptionAudioChannelMixModeCodec().tryDecode(text).value_or(
        TranscriptionAudioChannelMixMode::monoDownmix);
}

QString transcriptionAudioChannelFilter(TranscriptionAudioChannelMixMode mode)
{
    switch (mode) {
    case TranscriptionAudioChannelMixMode::leftOnly:
        return QStringLiteral("pan=mono|c0=c0");
    case TranscriptionAudioChannelMixMode::rightOnly:
        return QStringLiteral("pan=mono|c0=c1");
    case TranscriptionAudioChannelMixMode::monoDownmix:
        break;
    }
    return QStringLiteral("aformat=channel_layouts=mono");
}

TranscriptionAudioConfig TranscriptionAudioConfig::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptionAudioConfig");
    TranscriptionAudioConfig config;
    config.channelMixMode = transcriptionAudioChannelMixModeCodec()
                                .tryDecodeValue(in.find("channelMixMode"))
                                .value_or(TranscriptionAudioChannelMixMode::monoDownmix);
    config.targetLufs = in.valueOr<double>("targetLufs", config.targetLufs);
    config.limiterCeilingDb = in.valueOr<double>("limiterCeilingDb", config.limiterCeilingDb);
    config.maxGainDb = in.valueOr<double>("maxGainDb", config.maxGainDb);
    config.silenceLufs = in.valueOr<double>("silenceLufs", config.silenceLufs);
    config.minAppliedGainDb = in.valueOr<double>("minAppliedGainDb", config.minAppliedGainDb);
    config.opusBitrateKbps = in.valueOr<qint64>("opusBitrateKbps", config.opusBitrateKbps);
    return config;
}

json::Object TranscriptionAudioConfig::toJson() const
{
    json::ObjectWriter out;
    out.set("channelMixMode", channelMixMode, transcriptionAudioChannelMixModeCodec())
        .set("targetLufs", targetLufs)
        .set("limiterCeilingDb", limiterCeilingDb)
        .set("maxGainDb", maxGainDb)
        .set("silenceLufs", silenceLufs)
        .set("minAppliedGainDb", minAppliedGainDb)
        .set("opusBitrateKbps", opusBitrateKbps);
    return out.take();
}

QString TranscriptionAudioConfig::toString() const
{
    return RecordText("TranscriptionAudioConfig")
        .field("channelMixMode", channelMixMode, transcriptionAudioChannelMixModeCodec())
        .field("targetLufs", targetLufs)
        .field("limiterCeilingDb", limiterCeilingDb)
        .field("maxGainDb", maxGainDb)
        .field("silenceLufs", silenceLufs)
        .field("minAppliedGainDb", minAppliedGainDb)
        .field("opusBitrateKbps", opusBitrateKbps)
        .take();
}

VELMO_RECORD_HASH(TranscriptionAudioConfig)

} // namespace velmo
